#!/usr/bin/env bash
# The player on a 1280 x 1024 X screen without a window manager, where it opens as large as the
# screen allows, at zoom 7: it plays at 50 frames a second there as anywhere. Two views a second
# apart, each sampled down to the frame's own pixels, are the tables' frames about 50 counters
# apart, also while Ctrl+P, which opened it, is still held down and repeats; unmapped and
# mapped again, it shows the frame of that moment and plays on.
# usage: player_screen_test.sh INVMAP FRAME_CHECK CLOSE_WINDOW CREDITS
set -euo pipefail
invmap=$(realpath "$1") frame_check=$(realpath "$2") close_window=$(realpath "$3")
credits=$(realpath "$4")
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d -t invmap-player-screen.XXXXXX)
xvfb_pid="" app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home LC_ALL=C QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$work/art"
cp "$credits" "$work/art/credits3.bmp"

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

visible() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1; }
(cd "$work/art" && exec "$invmap") &
app_pid=$!
window=$(visible '^Form1$') || true
[ -n "$window" ] || { echo "FAIL: no window appeared"; exit 1; }
xdotool windowfocus --sync "$window"
xdotool keydown ctrl+p
player=$(visible '^Play .* invmap$') || true
[ -n "$player" ] || { xdotool keyup ctrl+p; echo "FAIL: Ctrl+P opened no player"; exit 1; }
sleep 0.8 # past the key's repeat delay

# The picture is the view's black area amid the window's background; sampled a pixel a block,
# it is the frame at zoom 1, which frame_check finds among the counters.
counter_shown() {
    import -window "$player" "$work/shot.png"
    read -r size offset <<<"$(convert "$work/shot.png" -crop 1280x468+0+0 +repage -trim \
        -format '%wx%h %X%Y' info:)"
    [ "$size" = 1120x455 ] || { echo "FAIL: the picture is $size, not 1120x455 at zoom 7" >&2; exit 1; }
    convert "$work/shot.png" -crop "1120x455$offset" +repage -sample 160x65! "$work/frame.png"
    "$frame_check" "$work/frame.png" "$work/art/credits3.bmp" "$1" 0 0 | sed 's/counter=//'
}
# Ctrl+P held down: its repeats start the player again no more. The time a view takes counts
# here, a few tenths of a second at the most.
held_start=$(date +%s%N)
held_first=$(counter_shown 0..400) || {
    xdotool keyup ctrl+p
    echo "FAIL: the player shows no frame of the first counters"
    exit 1
}
sleep 1
held_second=$(counter_shown "$held_first..$((held_first + 400))") || held_second=$held_first
held_end=$(date +%s%N)
xdotool keyup ctrl+p
echo "Ctrl+P held: counter $held_first, then $held_second a second later"
# At most the frames of the whole time the two views took, at 50 a second (one each 20 ms).
held_most=$(((held_end - held_start) / 20000000 + 5))
[ $((held_second - held_first)) -ge 45 ] && [ $((held_second - held_first)) -le "$held_most" ] ||
    { echo "FAIL: with Ctrl+P held the player moved $((held_second - held_first)) frames in a second"; exit 1; }

# Paused for each view, so that the time a view takes does not count.
xdotool windowfocus --sync "$player"
space() { xdotool key --clearmodifiers space; }
space
sleep 0.3
first=$(counter_shown "$held_second..$((held_second + 400))") ||
    { echo "FAIL: the player moved on to no frame after counter $held_second"; exit 1; }
space
sleep 1
space
sleep 0.3
second=$(counter_shown "$first..$((first + 200))") ||
    { echo "FAIL: the player moved on to no frame after counter $first"; exit 1; }
moved=$((second - first))
echo "zoom 7 without a window manager: counter $first, then $second a second later"
[ "$moved" -ge 45 ] && [ "$moved" -le 60 ] ||
    { echo "FAIL: the player moved $moved frames in a second, not about 50"; exit 1; }

# Unmapped for a second while playing and mapped again, it shows the frame of that moment.
space
xdotool windowunmap --sync "$player"
sleep 1
xdotool windowmap --sync "$player"
xdotool windowfocus --sync "$player"
space
sleep 0.3
third=$(counter_shown "$second..$((second + 200))") ||
    { echo "FAIL: mapped again, the player shows no frame after counter $second"; exit 1; }
echo "unmapped for a second and mapped again: counter $third"
[ $((third - second)) -ge 45 ] && [ $((third - second)) -le 75 ] ||
    { echo "FAIL: unmapped, the player's clock went $((third - second)) frames in a second"; exit 1; }

"$close_window" "$window"
timeout 10 tail --pid="$app_pid" -f /dev/null || { echo "FAIL: invmap did not exit"; exit 1; }
app_pid=""
