#!/usr/bin/env bash
# The README's pictures of the window are what the build shows: drawn again by
# scripts/make-pictures in a folder of the test's own, each must equal the one in docs/ pixel
# for pixel. When the window changes, `scripts/make-pictures build` draws them anew.
# usage: pictures_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1 build=$2
work=$(mktemp -d -t invmap-pictures-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
"$source/scripts/make-pictures" --out="$work" "$build" || status=$?
[ "$status" -ne 77 ] || { echo "SKIP: no mount namespace for the pictures' folder"; exit 77; }
[ "$status" -eq 0 ] || { echo "FAIL: the pictures could not be drawn"; exit 1; }
for picture in screenshot.png player.png; do
    if ! differing=$(compare -metric AE "$source/docs/$picture" "$work/$picture" null: 2>&1); then
        echo "FAIL: docs/$picture is not what the build shows: $differing pixels differ" \
            "(scripts/make-pictures $build draws it anew)"
        status=1
    fi
done
exit $status
