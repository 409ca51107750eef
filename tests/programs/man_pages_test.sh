#!/usr/bin/env bash
# The man pages list the options that the programs' --help lists, no more and no fewer, and
# render without warnings.
# usage: man_pages_test.sh MAN_FOLDER INVMAP INVMAP_TABLES
set -euo pipefail
folder=$1
status=0
options() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }
for program in "$2" "$3"; do
    name=$(basename "$program")
    page="$folder/$name.1"
    from_help=$(env -u DISPLAY QT_QPA_PLATFORM=xcb "$program" --help | options)
    from_page=$(sed 's/\\-/-/g' "$page" | options)
    if [ "$from_help" != "$from_page" ]; then
        echo "FAIL: $name: --help and $page list different options"
        diff <(echo "$from_help") <(echo "$from_page") || true
        status=1
    fi
    if command -v man >/dev/null; then
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || { echo "FAIL: $page: $warnings"; status=1; }
    fi
    echo "$name: $(echo $from_help)"
done
exit $status
