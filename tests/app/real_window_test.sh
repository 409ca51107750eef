#!/usr/bin/env bash
# invmap in a real X window under Xvfb: the files exist when the window appears, the window
# shows invmap's icon, "Generate" (clicked, or Return on the focused button) shows the exact
# frame, "Test" advances the counter, closing the window exits with 0, and on a screen too
# small for the designed place the window is moved to fit.
# Then the artist's loop: started where there is no credits image, the error box's "Open..."
# button leads to a real file dialog that takes a typed path; F5 reads a credits image saved
# again; Ctrl+O opens another.
# Then the player: paused, resumed and paused again two seconds later, it has moved on by 50
# frames a second.
# usage: real_window_test.sh INVMAP FRAME_CHECK CLOSE_WINDOW WRITE_VARIANTS CREDITS
#            [SCREENSHOT_OUT [PLAYER_SCREENSHOT_OUT]]
set -euo pipefail
invmap=$(realpath "$1") frame_check=$(realpath "$2") close_window=$(realpath "$3")
write_variants=$(realpath "$4") credits=$(realpath "$5") keep=${6:-} keep_player=${7:-}
for tool in Xvfb xdotool import xprop; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d -t invmap-window.XXXXXX)
xvfb_pids=() app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
# invmap's home, configuration, cache and runtime folders are the test's own, and its texts
# untranslated.
for folder in home config cache data state runtime; do mkdir -m 700 "$work/$folder"; done
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime" \
    LC_ALL=C.UTF-8
unset LANGUAGE

# A display of our own of the given size; Xvfb reports its number once it accepts clients.
start_display() {
    rm -f "$work/display"
    exec 3> "$work/display"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp >>"$work/xvfb.log" 2>&1 &
    xvfb_pids+=($!)
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(cat "$work/display")"
}
export QT_QPA_PLATFORM=xcb

start_invmap() {
    (cd "$work" && exec "$invmap") &
    app_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1) || true
    [ -n "$window" ] || { echo "FAIL: no window appeared"; exit 1; }
}
stop_invmap() {
    "$close_window" "$window"
    status=0
    timeout 10 tail --pid="$app_pid" -f /dev/null || { echo "FAIL: invmap did not exit"; exit 1; }
    wait "$app_pid" || status=$?
    app_pid=""
    echo "invmap exited with $status"
    [ "$status" -eq 0 ] || exit 1
}

# Image3's top-left corner is (272, 336) in the client area, which lies $menu pixels below the
# X window's top, under the menu bar; without a window manager the X window is the whole
# window. The frame is that of counter $1 from the credits image $2.
menu=0
expect_frame() {
    local from=${2:-$work/credits3.bmp}
    for _ in $(seq 50); do
        import -window "$window" "$work/shot.png"
        "$frame_check" "$work/shot.png" "$from" "$1" 272 $((336 + menu)) 2>"$work/check.log" &&
            return 0
        sleep 0.1
    done
    cat "$work/check.log"
    echo "FAIL: frame for counter $1 not shown"
    exit 1
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
generate() { click 120 $((284 + menu)); }
press_test() { click 216 $((284 + menu)); }
# Where the menu bar ends: found from the first frame, which Return on the focused "Generate"
# shows.
find_client_area() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers Return
    for _ in $(seq 50); do
        import -window "$window" "$work/shot.png"
        top=$("$frame_check" "$work/shot.png" "$work/credits3.bmp" 0 272 any 2>/dev/null) && break
        sleep 0.1
    done
    [ -n "${top:-}" ] || { echo "FAIL: the first frame is shown nowhere"; exit 1; }
    menu=$((${top#top=} - 336))
    [ "$menu" -gt 0 ] || { echo "FAIL: no menu bar above the client area ($menu)"; exit 1; }
    echo "client area $menu pixels below the window's top"
}

start_display 1024x900x24
cp "$credits" "$work/credits3.bmp"
start_invmap
for f in map mapodd tex; do
    [ -f "$work/$f" ] || { echo "FAIL: \"$f\" not written before the window appeared"; exit 1; }
done
has_icon() { [[ $(xprop -id "$window" _NET_WM_ICON) == "_NET_WM_ICON(CARDINAL) = "* ]]; }
for _ in $(seq 50); do has_icon && break; sleep 0.1; done
has_icon || { echo "FAIL: the window has no icon"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y" = "192,107" ] || { echo "FAIL: window at $X,$Y, not at its designed 192,107"; exit 1; }

find_client_area
expect_frame 0
for _ in $(seq 23); do press_test; done
generate
expect_frame 24
[ -n "$keep" ] && cp "$work/shot.png" "$keep"
# Return on the focused "Generate" presses it, as a click does.
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers Return
expect_frame 25
# Ctrl+Q quits, as closing the window does.
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+q
timeout 10 tail --pid="$app_pid" -f /dev/null || { echo "FAIL: Ctrl+Q did not quit"; exit 1; }
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || { echo "FAIL: Ctrl+Q quit with $status"; exit 1; }
echo "Ctrl+Q quit with 0"

visible() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1; }
wait_for_tables() {
    for _ in $(seq 100); do [ "$(stat -c %s "$1/tex" 2>/dev/null)" = 32768 ] && return 0; sleep 0.05; done
    echo "FAIL: no tables written in $1"; exit 1
}
# Types a path into the file dialog, where it has put the focus, and opens it.
open_in_dialog() {
    local dialog
    dialog=$(visible '^Open credits image$')
    [ -n "$dialog" ] || { echo "FAIL: no file dialog appeared"; exit 1; }
    xdotool windowfocus --sync "$dialog"
    xdotool type --delay 2 "$1"
    xdotool key --clearmodifiers Escape Return # the completer's list closed first
}
mkdir "$work/variants"
"$write_variants" "$work/variants"
mkdir "$work/empty" "$work/art" "$work/other"
cp "$credits" "$work/art/credits3.bmp"
cp "$credits" "$work/other/credits3.bmp"
(cd "$work/empty" && exec "$invmap") &
app_pid=$!
box=$(visible '^invmap$')
[ -n "$box" ] || { echo "FAIL: no error box for the missing credits image"; exit 1; }
xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers alt+o
open_in_dialog "$work/art/credits3.bmp"
wait_for_tables "$work/art"
window=$(visible '^Form1$')
[ -n "$window" ] || { echo "FAIL: no window after opening a credits image"; exit 1; }
generate
expect_frame 0 "$work/art/credits3.bmp"
echo "Open... in the error box: tables written in the chosen folder, its frame shown"

cp "$work/variants/01-read-"*.bmp "$work/art/credits3.bmp" # saved again, another texture
rm "$work/art/tex"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers F5
wait_for_tables "$work/art"
generate
expect_frame 0 "$work/art/credits3.bmp"
echo "F5: the saved image read again, the counter back at 0"

xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+o
open_in_dialog "$work/other/credits3.bmp"
wait_for_tables "$work/other"
xdotool windowfocus --sync "$window"
generate
expect_frame 0 "$work/other/credits3.bmp"
echo "Ctrl+O: tables written in the other folder, its frame shown"
stop_invmap

# 1280 x 1024 at a scale of 1.5 is 853 x 682 in the window's units: the designed place does not
# fit, so the window is moved, just enough, to lie on the screen.
start_display 1280x1024x24
QT_SCALE_FACTOR=1.5 start_invmap
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "scaled window at $X,$Y, $WIDTH x $HEIGHT"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 1024 ] ||
    { echo "FAIL: the window does not fit the screen"; exit 1; }
stop_invmap

# The player, at zoom 1 so that its frames are the tables' pixels: two pauses two seconds apart
# show frames about 100 counters apart, whatever the machine's load.
start_display 1024x900x24
start_invmap
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+p
player=$(visible '^Play .* invmap$') || true
[ -n "$player" ] || { echo "FAIL: View > Play opened no player"; exit 1; }
xdotool windowfocus --sync "$player"
if [ -n "$keep_player" ]; then
    xdotool key --clearmodifiers minus minus
    sleep 1
    import -window "$player" "$keep_player"
fi
xdotool key --clearmodifiers minus minus minus minus minus minus minus minus
sleep 0.5
paused_at() {
    import -window "$player" "$work/player.png"
    "$frame_check" "$work/player.png" "$work/credits3.bmp" "$1" "$2" "$3"
}
xdotool key --clearmodifiers space
sleep 0.3
found=$(paused_at 0..2000 any any) || { echo "FAIL: the paused player shows no frame of the tables"; exit 1; }
read -r first x y <<<"$(echo "$found" | sed 's/[a-z]*=//g')"
xdotool key --clearmodifiers space
sleep 2
xdotool key --clearmodifiers space
sleep 0.3
found=$(paused_at "$first..$((first + 400))" "$x" "$y") ||
    { echo "FAIL: the player moved on to no frame of the tables"; exit 1; }
second=${found#counter=}
moved=$((second - first))
echo "player: counter $first, then $second two seconds later"
[ "$moved" -ge 95 ] && [ "$moved" -le 110 ] ||
    { echo "FAIL: the player moved $moved frames in two seconds, not about 100"; exit 1; }
stop_invmap
