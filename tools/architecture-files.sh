#!/bin/sh
# Lists the source files of the floors (platform/, engine/, app/, forms/,
# queue/) that ARCHITECTURE.md does not name, as `name.cpp`, `name.h` or
# `name.*` (with or without its folder); exits with 1 when there is one.
#   tools/architecture-files.sh [SOURCE_DIR]
cd "${1:-$(dirname "$0")/..}" || exit 2
status=0
for file in $(find platform engine app forms queue -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.ui' \) | LC_ALL=C sort); do
    name=$(basename "$file")
    stem=${name%.*}
    if ! grep -q -e "[\`/]$name\`" -e "\`$name\`" -e "[\`/]$stem\.\*\`" -e "\`$stem\.\*\`" ARCHITECTURE.md; then
        echo "$file: not named in ARCHITECTURE.md"
        status=1
    fi
done
exit $status
