#!/usr/bin/env bash
# The Windows player's cost under Wine: the CPU time for each second of playing of invmap.exe's
# player and of a bare Win32 window that a 20 ms timer has copy one DIB of the same size onto
# the window, through its own DC or through WM_PAINT (bench/win32/player_cost.cpp), each in a
# process of its own, the three taking turns, at zoom 1, 4 and 8, each zoom on a fresh Xvfb on
# which the player opens at that zoom, with a Wine prefix and server of their own. Each
# measurement gives the program's CPU time and, separately, the Wine server's and the X
# server's over the same seconds (the time each spent on a core, from
# /proc/PID/task/*/schedstat). Everything runs pinned to CPUS.
# usage: bench/win32_player_cost.sh SECONDS ROUNDS [CPUS]   (BUILD_WINDOWS: the Windows build,
#        build-windows by default, with the target win32_player_cost built; BUILD: the native
#        build, for its sample credits3.bmp; ZOOMS: the zooms, "1 4 8" by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-3} rounds=${2:-5} cpus=${3:-5}
exe=$(realpath "${BUILD_WINDOWS:-$root/build-windows}/bench/win32/win32_player_cost.exe")
sample=$(realpath "${BUILD:-$root/build}/sample/credits3.bmp")
work=$(mktemp -d -t invmap-win32-cost.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' HOME=$work/home
mkdir -p "$HOME" "$work/run"
cp "$sample" "$work/run/credits3.bmp"
server="" xvfb=""
stop_display() {
    [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
    [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
    server="" xvfb=""
}
trap 'stop_display; rm -rf "$work"' EXIT

# A fresh Xvfb of the size on which the player opens at zoom $1 (its window made for that
# zoom, as a user sees it first), and a Wine server of its own, in the foreground and
# persistent so that its process is known and lasts.
start_display() {
    local zoom=$1
    rm -f "$work/display"
    taskset -c "$cpus" Xvfb -displayfd 3 -screen 0 $((160 * zoom + 144))x$((65 * zoom + 264))x24 \
        -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(cat "$work/display")"
    [ -d "$WINEPREFIX" ] || { wine wineboot -i >/dev/null 2>&1; wineserver -w; } # made once
    taskset -c "$cpus" wineserver -f -p &
    server=$!
}

# Nanoseconds process $1 has spent on a core, all its threads.
on_core() {
    local total=0 ns _
    for task in /proc/"$1"/task/*/schedstat; do
        read -r ns _ <"$task" || continue
        total=$((total + ns))
    done
    echo "$total"
}

# One measurement: "program server X paints", the first three in ms a second.
measure() {
    local what=$1 zoom=$2 mark paints p0 s0 x0 p1 s1 x1
    coproc RUN { cd "$work/run" && exec taskset -c "$cpus" wine "$exe" "$what" "$zoom" "$seconds" 2>/dev/null; }
    local pid=$RUN_PID out=${RUN[0]} in=${RUN[1]}
    read -r mark <&"$out"
    mark=${mark%$'\r'} # a Windows program's line end
    [ "$mark" = start ] || { echo "win32_player_cost $what $zoom: $mark" >&2; exit 1; }
    p0=$(on_core "$pid") s0=$(on_core "$server") x0=$(on_core "$xvfb")
    read -r mark paints <&"$out"
    paints=${paints%$'\r'}
    p1=$(on_core "$pid") s1=$(on_core "$server") x1=$(on_core "$xvfb")
    echo >&"$in"
    wait "$pid" || true
    awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v t="$seconds" -v f="$paints" \
        'BEGIN { printf "%.3f %.3f %.3f %s\n", p / t / 1e6, s / t / 1e6, x / t / 1e6, f }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "CPU per second of playing under Wine on Xvfb, median of $rounds rounds of $seconds s, pinned to $cpus,"
echo "the program alone, then with the Wine server and the X server (bare: through its own DC;"
echo "painted: through WM_PAINT):"
echo "  zoom | player | bare | ratio | painted | ratio || player+ | bare+ | ratio | painted+ | ratio | frames a second"
for zoom in ${ZOOMS:-1 4 8}; do
    start_display "$zoom"
    : >"$work/player" && : >"$work/bare" && : >"$work/bare-painted"
    for _ in $(seq "$rounds"); do
        for what in player bare bare-painted; do
            measure "$what" "$zoom" >>"$work/$what"
        done
    done
    stop_display
    row=()
    for what in player bare bare-painted; do
        row+=("$(cut -d' ' -f1 "$work/$what" | median)")
    done
    for what in player bare bare-painted; do
        row+=("$(awk '{ print $1 + $2 + $3 }' "$work/$what" | median)")
    done
    frames=$(cut -d' ' -f4 "$work/player" | median)
    awk -v z="$zoom" -v f="$frames" -v r="${row[*]}" 'BEGIN {
        split(r, v, " ")
        printf "  %4d | %5.2f ms | %5.2f ms | %4.2f | %5.2f ms | %4.2f || %5.2f ms | %5.2f ms | %4.2f | %5.2f ms | %4.2f | %s\n",
            z, v[1], v[2], v[1] / v[2], v[3], v[1] / v[3], v[4], v[5], v[4] / v[5], v[6], v[4] / v[6], f }'
done
