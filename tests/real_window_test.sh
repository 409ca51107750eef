#!/usr/bin/env bash
# invmap in a real X window under Xvfb: the files exist when the window appears, "Generate"
# shows the exact frame, "Test" advances the counter, and closing the window exits with 0.
# usage: real_window_test.sh INVMAP FRAME_CHECK CLOSE_WINDOW CREDITS [SCREENSHOT_OUT]
set -euo pipefail
invmap=$(realpath "$1") frame_check=$(realpath "$2") close_window=$(realpath "$3")
credits=$(realpath "$4") keep=${5:-}
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d -t invmap-window.XXXXXX)
xvfb_pid="" app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own; Xvfb reports its number once it accepts clients.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb

cp "$credits" "$work/credits3.bmp"
(cd "$work" && exec "$invmap") &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1) || true
[ -n "$window" ] || { echo "FAIL: no window appeared"; exit 1; }
for f in map mapodd tex; do
    [ -f "$work/$f" ] || { echo "FAIL: \"$f\" not written before the window appeared"; exit 1; }
done

# Image3's top-left corner in client coordinates; without a window manager the X window is the
# client area.
expect_frame() {
    for _ in $(seq 50); do
        import -window "$window" "$work/shot.png"
        "$frame_check" "$work/shot.png" "$work/credits3.bmp" "$1" 272 336 2>"$work/check.log" && return 0
        sleep 0.1
    done
    cat "$work/check.log"
    echo "FAIL: frame for counter $1 not shown"
    return 1
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
generate() { click 120 284; }
press_test() { click 216 284; }

generate
expect_frame 0
for _ in $(seq 23); do press_test; done
generate
expect_frame 24
[ -n "$keep" ] && cp "$work/shot.png" "$keep"

"$close_window" "$window"
status=0
timeout 10 tail --pid="$app_pid" -f /dev/null || { echo "FAIL: invmap did not exit"; exit 1; }
wait "$app_pid" || status=$?
app_pid=""
echo "invmap exited with $status"
[ "$status" -eq 0 ]
