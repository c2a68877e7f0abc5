#!/usr/bin/env bash
# tests/windows/replay.sh WINDOWS-DIR LINUX-BUILD: one recording, both
# systems. Breakout (--watch) and the sketch, headless (offscreen), are
# recorded on Linux and replayed by the .exe under Wine, and recorded under
# Wine and replayed on Linux; each replay's frames (BC_CAPTURE) are compared
# pixel for pixel (scripts/compare) with the frames the recording run
# captured (the sizes of a minute's recording are bench/replay_bench's). A Wine program
# ended by its deadline leaves a recording without its end mark, which
# replays to its last whole frame: the frames compared are the replay's.
# Wine's settings come from the caller (scripts/lib/wine.sh). Every run has
# a deadline. Ends with "N passed, N failed".
set -uo pipefail
windows=$1
linux=$2
here=$(cd "$(dirname "$0")" && pwd)
compare=$here/../../scripts/compare
source "$here/tally.sh"
export SDL_VIDEODRIVER=offscreen
unset BC_RECORD BC_REPLAY BC_CAPTURE BC_CAPTURE_FRAMES BC_CAPTURE_GIF

# run SYSTEM PROGRAM SECONDS ARG...: the program on Linux or under Wine,
# ended with SIGTERM after SECONDS (a quit request on Linux).
run() {
    local system=$1 program=$2 seconds=$3
    shift 3
    case $system in
    linux) timeout -s TERM -k 10 "$seconds" "$linux/examples/$program/$program" "$@" ;;
    wine) timeout -s TERM -k 10 "$seconds" wine "$windows/$program.exe" "$@" ;;
    esac
}

# round_trip PROGRAM FROM TO ARG...
round_trip() {
    local program=$1 from=$2 to=$3
    shift 3
    local dir=$work/$program-$from-$to
    mkdir -p "$dir"
    BC_RECORD=$dir/run.replay BC_CAPTURE=$dir/recorded run "$from" "$program" 6 "$@" \
        >"$dir/record.out" 2>&1
    local size
    size=$(stat -c %s "$dir/run.replay" 2>/dev/null || echo 0)
    # Replayed as fast as it goes: a minute's deadline is plenty.
    BC_REPLAY=$dir/run.replay BC_CAPTURE=$dir/replayed run "$to" "$program" 60 "$@" \
        >"$dir/replay.out" 2>&1
    local status=$?
    local frames
    frames=$(find "$dir/replayed" -name 'frame-*.png' 2>/dev/null | wc -l)
    if [ "$status" -ne 0 ] || [ "$frames" -lt 60 ]; then
        fail "$program recorded on $from, replayed on $to: status $status, $frames frames," \
            "$(tr -d '\r' <"$dir/replay.out" | tail -n 2)"
        return
    fi
    # The frames past the end of a cut recording: the recording run's that
    # its file does not hold, and the one a replay presents after the end,
    # before it takes the quit request.
    for png in "$dir"/recorded/frame-*.png; do
        [ -f "$dir/replayed/$(basename "$png")" ] || rm -f "$png"
    done
    local last
    last=$(cd "$dir/recorded" && find . -name 'frame-*.png' | sort | tail -n 1)
    for png in "$dir"/replayed/frame-*.png; do
        [[ "./$(basename "$png")" > "$last" ]] && rm -f "$png"
    done
    local said
    if said=$("$compare" "$dir/recorded" "$dir/replayed" 2>&1); then
        pass "$program recorded on $from ($size bytes), replayed on $to: $said"
    else
        fail "$program recorded on $from, replayed on $to: $said"
    fi
}

for pair in "linux wine" "wine linux"; do
    read -r from to <<<"$pair"
    round_trip breakout "$from" "$to" --watch --mute
    round_trip sketch "$from" "$to"
done

tally "windows replay"
