#!/usr/bin/env bash
# invmap's time to a visible window against bare Qt windows', side by side under Xvfb.
# usage: window_race.sh [RUNS]   (BUILD: the build directory, build/ by default)
set -euo pipefail
build=${BUILD:-$(cd "$(dirname "$0")/.." && pwd)/build}
runs=${1:-30}
work=$(mktemp -d -t invmap-race.XXXXXX)
cleanup() { [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
mkdir -m 700 "$work/runtime"
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
cp "$build/sample/credits3.bmp" "$work/"
bare="$build/bench/bare_window"
# One warm-up start each, then the programs take turns run by run.
"$build/bench/time_to_window" 1 "$work" "$bare" -- "$build/app/invmap" >/dev/null
"$build/bench/time_to_window" "$runs" "$work" "$bare" -- "$bare" --text-area \
    -- "$bare" --controls -- "$build/app/invmap" | sed "s|$build/||"
