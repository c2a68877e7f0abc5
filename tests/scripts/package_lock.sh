#!/usr/bin/env bash
# ensure_packages (scripts/lib/packages.sh) while another install holds the
# package lock, without installing anything: apt-get, dpkg-query and sudo
# are stand-ins. The stand-in apt-get takes a lock file with flock as apt
# takes its locks (at once or not at all) and answers as apt does when it is
# held. Two installs at once both succeed, one waiting for the other; a lock
# held past BC_LOCK_WAIT ends the install with status 1 and one line naming
# the process that holds it; a failure that is not the lock is not retried.
# usage: package_lock.sh SOURCE_DIR
set -uo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'kill "${holder:-}" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/apt-get" <<STAND_IN
#!/usr/bin/env bash
# Holds the lock for a second while it "installs"; BC_TEST_APT_FAIL fails otherwise.
[ -z "\${BC_TEST_APT_FAIL:-}" ] || { echo "E: Unable to locate package \$BC_TEST_APT_FAIL" >&2; exit 100; }
exec 9>"$work/lock"
if ! flock -n 9; then
    echo "E: Could not get lock $work/lock. It is held by process \$(cat "$work/holder" 2>/dev/null) (apt-get)" >&2
    echo "E: Unable to acquire the dpkg frontend lock ($work/lock), is another process using it?" >&2
    exit 100
fi
echo \$\$ >"$work/holder"
echo "apt-get \$* (\$\$)" >>"$work/calls"
sleep 1
STAND_IN
printf '#!/bin/sh\necho "install ok not-installed"\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH"
failed=0
fail() {
    echo "package_lock.sh: $*" >&2
    failed=1
}
install() { timeout 60 bash -c 'source "$1/scripts/lib/packages.sh" && ensure_packages bc-test-package' _ "$source"; }

# Two installs at once: both end well, each apt-get call once, the second told it waits.
BC_LOCK_WAIT=30 install >"$work/one.out" 2>"$work/one.err" &
first=$!
BC_LOCK_WAIT=30 install >"$work/two.out" 2>"$work/two.err" &
second=$!
wait $first || fail "the first of two installs at once ended with status $? ($(cat "$work/one.err"))"
wait $second || fail "the second of two installs at once ended with status $? ($(cat "$work/two.err"))"
[ "$(grep -c ' update ' "$work/calls")" = 2 ] && [ "$(grep -c ' install ' "$work/calls")" = 2 ] ||
    fail "two installs made these apt-get calls: $(cat "$work/calls")"
grep -q "^Waiting up to 30 s for the package lock: Could not get lock $work/lock. It is held by process [0-9]* (apt-get)$" \
    "$work/one.err" "$work/two.err" || fail "neither install said it waited: $(cat "$work/one.err" "$work/two.err")"

# A lock held past the deadline: one line, naming who holds it, and status 1.
(exec 9>"$work/lock" && flock 9 && echo 4242 >"$work/holder" && exec sleep 60) &
holder=$!
for _ in $(seq 50); do [ "$(cat "$work/holder")" = 4242 ] && break; sleep 0.1; done
BC_LOCK_WAIT=3 install >"$work/held.out" 2>"$work/held.err"
status=$?
[ $status -eq 1 ] || fail "with the lock held past the deadline the install ended with status $status"
[ "$(tail -n 1 "$work/held.err")" = "Gave up after 3 s waiting for the package lock: Could not get lock $work/lock. It is held by process 4242 (apt-get)" ] ||
    fail "with the lock held past the deadline it said: $(cat "$work/held.err")"
kill $holder
wait $holder 2>/dev/null

# Another failure: apt's message as it is, its status, and no second try.
rm -f "$work/calls"
BC_TEST_APT_FAIL=bc-test-package BC_LOCK_WAIT=30 timeout 60 bash -c \
    'source "$1/scripts/lib/packages.sh"; apt_get_waiting -- install bc-test-package' _ "$source" \
    >/dev/null 2>"$work/other.err"
status=$?
[ $status -eq 100 ] || fail "a failure that is not the lock: status $status, not apt-get's 100"
[ "$(cat "$work/other.err")" = "E: Unable to locate package bc-test-package" ] ||
    fail "a failure that is not the lock said: $(cat "$work/other.err")"

# A deadline that is not a number is refused before apt-get runs.
BC_LOCK_WAIT=soon bash -c 'source "$1/scripts/lib/packages.sh"; apt_get_waiting -- update' _ "$source" \
    >/dev/null 2>"$work/bad.err"
status=$?
[ $status -eq 2 ] && [ "$(cat "$work/bad.err")" = "BC_LOCK_WAIT must be a number of seconds, not 'soon'" ] ||
    fail "BC_LOCK_WAIT=soon: status $status, said: $(cat "$work/bad.err")"
[ $failed -eq 0 ] && echo "package_lock.sh: installs wait for the lock"
exit $failed
