# Sourced by the Windows checks: a private folder, $work, removed on exit,
# and the tally each check keeps (pass, fail) and ends with (tally NAME:
# the line "NAME: N passed, N failed", status 0 when none failed).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }
tally() {
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
