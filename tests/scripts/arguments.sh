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
for script in demo test check bench pictures web windows; do
    for help in --help -h; do
        out=$(PATH="$work/bin:$PATH" "$source/scripts/$script" $help 2>"$work/err")
        status=$?
        [ $status -eq 0 ] || fail "scripts/$script $help: status $status"
        [[ $out == "usage: scripts/$script "* ]] || fail "scripts/$script $help printed: $out"
        [ ! -s "$work/err" ] || fail "scripts/$script $help wrote to standard error: $(cat "$work/err")"
    done
    for bad in --no-such-option extra "--update --no-such-option" "--serve --no-such-option" \
        "--serve 8000 extra"; do
        [ "$bad" = "--update --no-such-option" ] && [ $script != bench ] && continue
        [[ $bad == --serve* ]] && [ $script != web ] && continue
        # shellcheck disable=SC2086  # the arguments split on purpose
        PATH="$work/bin:$PATH" "$source/scripts/$script" $bad >"$work/out" 2>"$work/err"
        status=$?
        [ $status -eq 2 ] || fail "scripts/$script $bad: status $status"
        first=$(head -n 1 "$work/err")
        [ "$first" = "scripts/$script: unknown argument '${bad##* }'" ] ||
            fail "scripts/$script $bad said: $first"
        [ ! -s "$work/out" ] || fail "scripts/$script $bad wrote to standard output"
    done
done
# scripts/make-font takes one output file, so only options and a second
# argument are unknown; none may reach pcf2bdf or write a file.
for help in --help -h; do
    out=$(cd "$work" && PATH="$work/bin:$PATH" "$python" "$source/scripts/make-font" $help 2>"$work/err")
    status=$?
    [ $status -eq 0 ] || fail "scripts/make-font $help: status $status"
    [[ $out == "usage: scripts/make-font "* ]] || fail "scripts/make-font $help printed: $out"
    [ ! -s "$work/err" ] || fail "scripts/make-font $help wrote to standard error: $(cat "$work/err")"
done
for bad in --no-such-option "out.inc extra"; do
    # shellcheck disable=SC2086  # the arguments split on purpose
    (cd "$work" && PATH="$work/bin:$PATH" "$python" "$source/scripts/make-font" $bad >"$work/out" 2>"$work/err")
    status=$?
    [ $status -eq 2 ] || fail "scripts/make-font $bad: status $status"
    first=$(head -n 1 "$work/err")
    [ "$first" = "scripts/make-font: unknown argument '${bad##* }'" ] ||
        fail "scripts/make-font $bad said: $first"
    [ ! -s "$work/out" ] || fail "scripts/make-font $bad wrote to standard output"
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
chmod +x "$work/yes/"*
last=$(PATH="$work/yes:$PATH" "$source/scripts/check" format cppcheck 2>&1 | tail -n 1)
[ "$last" = "== passed: format cppcheck (not run: test asan debug clang long fuzz web windows tidy)" ] ||
    fail "scripts/check format cppcheck ended with: $last"

if [ -e "$work/called" ]; then
    fail "commands ran before the arguments were checked:"
    cat "$work/called" >&2
fi
[ $failed -eq 0 ] && echo "arguments.sh: every script checks its arguments first"
exit $failed
