#!/bin/sh
# The test program of the entry testrun_folders: two runs of one entry at
# once, through tests/testrun.cmake. Run by it, this program leaves a file in
# its TMPDIR, puts beside its folder one that a killed run left (no process
# has the id in its name: ids stay below pid_max), and runs the same program
# through testrun.cmake again, inside its own run. The inner run must have had
# a folder of its own, gone when it ended; this run's file must still be
# there; and the killed run's folder must be gone.
#   MORVANTIX_CMAKE: cmake; MORVANTIX_TESTRUN: tests/testrun.cmake
set -u
if [ -n "${MORVANTIX_INNER_RUN:-}" ]; then
    echo "inner TMPDIR=$TMPDIR"
    exit 0
fi
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
root=$(dirname "$TMPDIR")
touch "$TMPDIR/left-by-the-outer-run" || fail "TMPDIR $TMPDIR cannot be written"
killed="${TMPDIR%-run*}-run$(cat /proc/sys/kernel/pid_max)"
mkdir -p "$killed/private-home" || fail "$killed cannot be made"
said=$(MORVANTIX_INNER_RUN=1 "$MORVANTIX_CMAKE" -DTEST="$0" -DSCRATCH="$root" -P "$MORVANTIX_TESTRUN") ||
    fail "the inner run failed: $said"
inner=$(printf '%s\n' "$said" | sed -n 's/^inner TMPDIR=//p')
[ -n "$inner" ] || fail "the inner run named no TMPDIR: $said"
[ "$inner" != "$TMPDIR" ] || fail "both runs had $TMPDIR"
[ ! -e "$inner" ] || fail "$inner stayed after its run"
[ -e "$TMPDIR/left-by-the-outer-run" ] || fail "the inner run emptied $TMPDIR"
[ ! -e "$killed" ] || fail "$killed, of a run that no longer runs, stayed"
echo "two runs at once: $TMPDIR and $inner"
