#!/bin/sh
# Orders the include blocks of C++ sources by path:
#   the file's own header (x.h for x.cpp, or the header of its folder it names
#   first and alone), then the headers of its own folder
#   named without a folder ("testenv.h"), then the project's headers by path
#   ("app/...", "engine/...", ...), then Qt's headers, then the other system
#   headers; one blank line between those groups.
# A block is a run of #include lines and blank lines; a comment, a #if or any
# other line ends it, so conditional includes stay where they are.
#   tools/sort-includes.sh [--check] FILE|FOLDER...
# With --check it changes nothing, lists the files whose includes are out of
# order and exits with 1 when there is one.
check=0
if [ "$1" = "--check" ]; then
    check=1
    shift
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--check] FILE|FOLDER..." >&2
    exit 2
fi
LC_ALL=C
export LC_ALL
status=0
tmp=$(mktemp) || exit 2
trap 'rm -f "$tmp"' EXIT
for file in $(find "$@" -type f \( -name '*.cpp' -o -name '*.h' \) | sort); do
    stem=$(basename "$file")
    stem=${stem%.*}
    folder=$(basename "$(dirname "$file")")
    awk -v stem="$stem" -v folder="$folder" '
    function group(line,    name) {
        name = line
        sub(/^[ \t]*#[ \t]*include[ \t]*/, "", name)
        if (name ~ /^"/) {
            sub(/^"/, "", name); sub(/".*$/, "", name)
            if (name == stem ".h" || name ~ ("/" stem "\\.h$")) return 0
            return (name ~ /\//) ? 2 : 1
        }
        sub(/^</, "", name)
        return (name ~ /^Q/) ? 3 : 4
    }
    function key(line,    name) {
        name = line
        sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", name)
        sub(/[>"].*$/, "", name)
        return name
    }
    function flush(    i, j, g, t, last, count) {
        # Drop the blank lines that end the block: they belong after it.
        trailing = 0
        while (n > 0 && lines[n] ~ /^[ \t]*$/) { n--; trailing++ }
        count = 0
        for (i = 1; i <= n; i++) {
            if (lines[i] ~ /^[ \t]*$/) continue
            count++
            inc[count] = lines[i]
            grp[count] = group(lines[i])
            # A source whose header has another name ("platform/system.h"
            # for tls.cpp) names it first, alone, from its own folder.
            if (first && count == 1 && i < n && lines[i + 1] ~ /^[ \t]*$/ \
                && (key(lines[i]) ~ ("^" folder "/") || (grp[count] == 1 && stem !~ /^tst_/)))
                grp[count] = 0
            k[count] = grp[count] " " key(lines[i])
        }
        # Own header first only in the first block of the file.
        if (!first) for (i = 1; i <= count; i++) if (grp[i] == 0) { grp[i] = 2; k[i] = "2 " key(inc[i]) }
        for (i = 2; i <= count; i++) {
            t = inc[i]; g = k[i]; j = i - 1
            while (j > 0 && k[j] > g) { inc[j + 1] = inc[j]; k[j + 1] = k[j]; j-- }
            inc[j + 1] = t; k[j + 1] = g
        }
        last = ""
        for (i = 1; i <= count; i++) {
            g = substr(k[i], 1, 1)
            if (last != "" && g != last) print ""
            print inc[i]
            last = g
        }
        for (i = 0; i < trailing; i++) print ""
        if (count > 0) first = 0
        n = 0
    }
    BEGIN { n = 0; first = 1 }
    /^[ \t]*#[ \t]*include[ \t]*[<"]/ { lines[++n] = $0; next }
    /^[ \t]*$/ { if (n > 0) { lines[++n] = $0; next } print; next }
    { if (n > 0) flush(); print }
    END { if (n > 0) flush() }
    ' "$file" > "$tmp" || exit 2
    if ! cmp -s "$file" "$tmp"; then
        if [ $check -eq 1 ]; then
            echo "$file: includes out of order (tools/sort-includes.sh $file)"
            status=1
        else
            cat "$tmp" > "$file"
            echo "$file: includes ordered"
        fi
    fi
done
exit $status
