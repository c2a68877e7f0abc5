#!/usr/bin/env bash
# Every script answers --help with its usage and status 0, and refuses an
# unknown argument with one line naming it and status 2 before it installs a
# package or runs a step: the commands those would use are stand-ins here
# that note any call. Also scripts/test's summary of skipped tests.
# usage: arguments.sh SOURCE_DIR
set -uo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
python=$(command -v python3)  # scripts/make-font's own interpreter, kept real
for command in dpkg-query apt-get sudo cmake ctest python3 git nproc clang-format pcf2bdf; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/called"\nexit 1\n' "$command" "$work" > "$work/bin/$command"
    chmod +x "$work/bin/$command"
done
failed=0
fail() {
    echo "arguments.sh: $*" >&2
    failed=1
}
# expect_usage NAME COMMAND...: status 0, the usage on standard output and
# nothing on standard error; the usage is left in $out.
expect_usage() {
    local name=$1
    shift
    out=$(cd "$work" && PATH="$work/bin:$PATH" "$@" 2>"$work/err")
    local status=$?
    [ $status -eq 0 ] || fail "$name ${*: -1}: status $status"
    [[ $out == "usage: $name "* ]] || fail "$name ${*: -1} printed: $out"
    [ ! -s "$work/err" ] || fail "$name ${*: -1} wrote to standard error: $(cat "$work/err")"
}
# expect_refused NAME WORDS COMMAND...: status 2, a first line naming the
# last of WORDS as unknown, nothing on standard output.
expect_refused() {
    local name=$1 words=$2
    shift 2
    (cd "$work" && PATH="$work/bin:$PATH" "$@" >"$work/out" 2>"$work/err")
    local status=$?
    [ $status -eq 2 ] || fail "$name $words: status $status"
    local first
    first=$(head -n 1 "$work/err")
    [ "$first" = "$name: unknown argument '${words##* }'" ] || fail "$name $words said: $first"
    [ ! -s "$work/out" ] || fail "$name $words wrote to standard output"
}
for script in demo test check bench pictures web windows; do
    for help in --help -h; do
        expect_usage "scripts/$script" "$source/scripts/$script" $help
        [[ $out == *"BC_JOBS=N runs N build and test jobs at once"* ]] ||
            fail "scripts/$script $help does not tell of BC_JOBS"
    done
    # A BC_JOBS no build could use: one line, status 2, before anything runs.
    for bad in 0 -1 abc 1.5 "2 3" 10000 012; do
        PATH="$work/bin:$PATH" BC_JOBS=$bad "$source/scripts/$script" >"$work/out" 2>"$work/err"
        status=$?
        [ $status -eq 2 ] || fail "scripts/$script with BC_JOBS='$bad': status $status"
        [ "$(cat "$work/err")" = "scripts/$script: BC_JOBS must be a whole number from 1 to 9999, not '$bad'" ] ||
            fail "scripts/$script with BC_JOBS='$bad' said: $(cat "$work/err")"
        [ ! -s "$work/out" ] || fail "scripts/$script with BC_JOBS='$bad' wrote to standard output"
    done
    for bad in --no-such-option extra "--update --no-such-option" "--serve --no-such-option" \
        "--serve 8000 extra"; do
        [ "$bad" = "--update --no-such-option" ] && [ $script != bench ] && continue
        [[ $bad == --serve* ]] && [ $script != web ] && continue
        # shellcheck disable=SC2086  # the arguments split on purpose
        expect_refused "scripts/$script" "$bad" "$source/scripts/$script" $bad
    done
done
# scripts/compare takes two or three paths; an option is unknown.
for help in --help -h; do
    expect_usage scripts/compare "$source/scripts/compare" $help
done
for bad in --no-such-option "a b --no-such-option"; do
    # shellcheck disable=SC2086  # the arguments split on purpose
    expect_refused scripts/compare "$bad" "$source/scripts/compare" $bad
done
# scripts/make-font takes one output file, so only options and a second
# argument are unknown; none may reach pcf2bdf or write a file.
for help in --help -h; do
    expect_usage scripts/make-font "$python" "$source/scripts/make-font" $help
done
for bad in --no-such-option "out.inc extra"; do
    # shellcheck disable=SC2086  # the arguments split on purpose
    expect_refused scripts/make-font "$bad" "$python" "$source/scripts/make-font" $bad
done
for file in --help -h --no-such-option out.inc; do
    [ ! -e "$work/$file" ] || fail "scripts/make-font wrote $file"
done

# scripts/test's summary: each skipped test once, the forced row-fill runs
# folded into it, tests skipped for different reasons apart.
cat > "$work/LastTest.log" <<'LOG'
"Suite.Skips" start time: Dec 23 03:20 UTC
/src/a_test.cpp:12: Skipped
not here
"Suite.Skips" end time: Dec 23 03:20 UTC
"baseline-fill:Suite.Skips" start time: Dec 23 03:20 UTC
/src/a_test.cpp:12: Skipped
not here
"baseline-streaming-fill:Suite.Skips" start time: Dec 23 03:20 UTC
/src/a_test.cpp:12: Skipped
not here
"Suite.Runs" start time: Dec 23 03:20 UTC
[       OK ] Suite.Runs (0 ms)
"Other.Skips" start time: Dec 23 03:20 UTC
/src/b_test.cpp:7: Skipped
needs root
LOG
summary=$(awk -f "$source/scripts/lib/skipped.awk" "$work/LastTest.log")
expected="Suite.Skips: not here (3 runs)
Other.Skips: needs root"
[ "$summary" = "$expected" ] || fail "skipped tests summed up as:
$summary"

# scripts/check says which steps passed: with the packages there and the
# format and cppcheck steps' tools answering yes, a part of the check names
# its steps and the ones it left out.
mkdir "$work/yes"
printf '#!/bin/sh\necho "install ok installed"\n' > "$work/yes/dpkg-query"
for command in apt-get git cmake clang-format cppcheck nproc; do
    printf '#!/bin/sh\nexit 0\n' > "$work/yes/$command"
done
printf '#!/bin/sh\necho 7\n' > "$work/yes/nproc"
printf '#!/bin/sh\necho "cppcheck $*" >> "%s/jobs"\n' "$work" > "$work/yes/cppcheck"
chmod +x "$work/yes/"*
last=$(PATH="$work/yes:$PATH" "$source/scripts/check" format cppcheck 2>&1 | tail -n 1)
[ "$last" = "== passed: format cppcheck (not run: test asan debug clang long fuzz web windows tidy)" ] ||
    fail "scripts/check format cppcheck ended with: $last"

# BC_JOBS reaches the jobs a step runs; without it, every core. Every script
# takes the count from scripts/lib/jobs.sh alone.
for asked in "" 3; do
    rm -f "$work/jobs"
    PATH="$work/yes:$PATH" BC_JOBS=$asked "$source/scripts/check" cppcheck >/dev/null 2>&1
    grep -q -- "-j ${asked:-7} " "$work/jobs" 2>/dev/null ||
        fail "scripts/check cppcheck with BC_JOBS='$asked' ran: $(cat "$work/jobs" 2>/dev/null)"
done
for file in "$source"/scripts/* "$source"/scripts/lib/*; do
    [ -f "$file" ] && [ "$file" != "$source/scripts/lib/jobs.sh" ] || continue
    ! grep -q 'nproc' "$file" || fail "$file counts the cores itself: scripts/lib/jobs.sh does"
done
# set_jobs itself: unset or empty is every core and not asked; a number is
# that many, asked.
for case in "unset $(nproc) false" "empty $(nproc) false" "5 5 true"; do
    set -- $case
    got=$(case $1 in unset) unset BC_JOBS ;; empty) export BC_JOBS= ;; *) export BC_JOBS=$1 ;; esac
        bash -c 'source "$0"; set_jobs; echo "$jobs $jobs_asked"' "$source/scripts/lib/jobs.sh")
    [ "$got" = "$2 $3" ] || fail "set_jobs with BC_JOBS $1 set jobs and jobs_asked to: $got"
done
# The browser's libraries: at most 4 at a time unless BC_JOBS asks.
for case in "6 false 4" "2 false 2" "6 true 6"; do
    set -- $case
    got=$(jobs=$1 jobs_asked=$2 bash -c 'source "$0"; echo "$web_lib_jobs"' "$source/scripts/lib/web_libs.sh")
    [ "$got" = "$3" ] || fail "web_libs.sh with $1 jobs (asked: $2) builds $got at a time"
done

if [ -e "$work/called" ]; then
    fail "commands ran before the arguments were checked:"
    cat "$work/called" >&2
fi
[ $failed -eq 0 ] && echo "arguments.sh: every script checks its arguments first"
exit $failed
