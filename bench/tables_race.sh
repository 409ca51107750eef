#!/usr/bin/env bash
# invmap-tables as a whole process, start to exit, against /bin/true, the two taking turns.
# usage: tables_race.sh [RUNS]   (BUILD: the build directory, build/ by default)
set -euo pipefail
build=${BUILD:-$(cd "$(dirname "$0")/.." && pwd)/build}
runs=${1:-500}
work=$(mktemp -d -t invmap-race.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$build/sample/credits3.bmp" "$work/"
"$build/cli/invmap-tables" "$work" # the three files exist, as on every run but the first
"$build/bench/process_time" "$runs" "$work" /bin/true -- "$build/cli/invmap-tables" |
    sed "s|$build/||"
