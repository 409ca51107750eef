#!/usr/bin/env bash
# invmap-tables as a whole process, start to exit, against /bin/true and against its floor, a
# static C program doing the same work with the same I/O (bench/tables_floor.c), all taking
# turns. The floor's files are checked to be invmap-tables' own first.
# usage: tables_race.sh [RUNS]   (BUILD: the build directory, build/ by default)
set -euo pipefail
build=${BUILD:-$(cd "$(dirname "$0")/.." && pwd)/build}
runs=${1:-500}
work=$(mktemp -d -t invmap-race.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$build/sample/credits3.bmp" "$work/"
mkdir "$work/floor"
cp "$build/sample/credits3.bmp" "$work/floor/"
(cd "$work/floor" && "$build/bench/tables_floor")
"$build/cli/invmap-tables" "$work" # the three files exist, as on every run but the first
for f in map mapodd tex; do
    cmp "$work/$f" "$work/floor/$f" || { echo "the floor writes another $f"; exit 1; }
done
"$build/bench/process_time" "$runs" "$work" /bin/true -- "$build/bench/tables_floor" \
    -- "$build/cli/invmap-tables" | sed "s|$build/||"
