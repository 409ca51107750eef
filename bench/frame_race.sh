#!/usr/bin/env bash
# One frame's cost in WebAssembly under Node.js against the native build's: the same program
# (bench/frame_speed.cpp) built both ways, taking turns on one core, on the bundled sample.
# Prints each build's best time a frame and their ratio; the two must draw the same frames.
# usage: frame_race.sh [TURNS]   (NATIVE, WEB: the build directories, build/ and build-web/ by
#                                 default, each with its frame_speed built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=${NATIVE:-$root/build}
web=${WEB:-$root/build-web}
turns=${1:-3}
work=$(mktemp -d -t invmap-frame-race.XXXXXX)
trap 'rm -rf "$work"' EXIT
sample=$native/sample/credits3.bmp
for _ in $(seq "$turns"); do
    taskset -c 0 "$native/bench/frame_speed" "$sample" >>"$work/native"
    taskset -c 0 node --no-experimental-fetch "$web/bench/frame_speed.js" "$sample" >>"$work/web"
done
best() { sed -n 's/^renderFrame: \([0-9.]*\) us.*/\1/p' "$1" | sort -g | head -n 1; }
[ "$(sed -n 's/.*digest //p' "$work/native" "$work/web" | sort -u | wc -l)" -eq 1 ] ||
    { echo "the two builds draw different frames"; exit 1; }
n=$(best "$work/native") w=$(best "$work/web")
echo "renderFrame: native $n us, WebAssembly $w us a frame:" \
    "$(awk -v n="$n" -v w="$w" 'BEGIN { printf "%.2f", w / n }') times the native time"
