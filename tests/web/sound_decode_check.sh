#!/usr/bin/env bash
# sound_decode_check.sh HOST WASM DIR SOUND...: the browser decodes sound
# files as the desktop does. HOST is sound-decode-hash built for the desktop,
# WASM its wasm build (run under node); the test sounds are made by HOST in
# DIR/files and decoded by both with the SOUND files given. Each decode is
# as long as the file at 48 kHz (round(N x 48000 / R), +-1 frame) and the
# same length in both; WAV and FLAC at 48 kHz (integer all the way) have the
# same hash, every other sound the same hash or samples within 1 of it.
set -euo pipefail
host=$1 wasm=$2 dir=$3
shift 3
rm -rf "$dir"
mkdir -p "$dir/files" "$dir/desktop" "$dir/browser"
"$host" make "$dir/files"
files=("$dir"/files/* "$@")
"$host" hash "$dir/desktop" "${files[@]}" >"$dir/desktop.txt"
/usr/bin/node --no-experimental-fetch "$wasm" hash "$dir/browser" "${files[@]}" >"$dir/browser.txt"
status=0
while read -r name rate source frames hash <&3 && read -r bname brate bsource bframes bhash <&4; do
    verdict=ok
    expected=$(( (source * 48000 * 2 + rate) / (rate * 2) ))
    if [ "$bname" != "$name" ] || [ "$brate" != "$rate" ] || [ "$bsource" != "$source" ]; then
        verdict="FAIL: the browser read $bname at $brate Hz, $bsource frames"
    elif [ "$frames" -lt $((expected - 1)) ] || [ "$frames" -gt $((expected + 1)) ]; then
        verdict="FAIL: $frames frames, not $expected (+-1)"
    elif [ "$bframes" != "$frames" ]; then
        verdict="FAIL: $bframes frames in the browser, $frames on the desktop"
    elif [ "$bhash" != "$hash" ]; then
        if [ "$rate" = 48000 ] && [[ $name == *.wav || $name == *.flac ]]; then
            verdict="FAIL: hash $bhash in the browser, $hash on the desktop"
        elif ! verdict="samples $("$host" compare "$dir/desktop/$name.s16" "$dir/browser/$name.s16")"; then
            verdict="FAIL: $verdict"
        fi
    else
        verdict="same hash"
    fi
    printf '%-32s %6d Hz %6d -> %6d frames  %s\n' "$name" "$rate" "$source" "$frames" "$verdict"
    [[ $verdict != FAIL* ]] || status=1
done 3<"$dir/desktop.txt" 4<"$dir/browser.txt"
[ "$(wc -l <"$dir/desktop.txt")" = "$(wc -l <"$dir/browser.txt")" ] || { echo "FAIL: the browser decoded $(wc -l <"$dir/browser.txt") of $(wc -l <"$dir/desktop.txt") files"; status=1; }
[ "$(wc -l <"$dir/desktop.txt")" = "${#files[@]}" ] || { echo "FAIL: the desktop decoded $(wc -l <"$dir/desktop.txt") of ${#files[@]} files"; status=1; }
exit $status
