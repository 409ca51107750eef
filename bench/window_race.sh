#!/usr/bin/env bash
# invmap's time to a visible window against a bare Qt window's, side by side under Xvfb.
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
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
cp "$build/sample/credits3.bmp" "$work/"
# Warm the caches once each, then alternate so that drift hits both alike.
"$build/bench/time_to_window" 2 "$work" "$build/bench/bare_window" >/dev/null
"$build/bench/time_to_window" 2 "$work" "$build/app/invmap" >/dev/null
for round in 1 2 3; do
    printf 'bare Qt window:              '
    "$build/bench/time_to_window" "$runs" "$work" "$build/bench/bare_window"
    printf 'bare window with a text area: '
    "$build/bench/time_to_window" "$runs" "$work" "$build/bench/bare_window" --text-area
    printf 'invmap:                       '
    "$build/bench/time_to_window" "$runs" "$work" "$build/app/invmap"
done
