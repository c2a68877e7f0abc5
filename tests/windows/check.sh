#!/usr/bin/env bash
# tests/windows/check.sh WINDOWS-DIR LINUX-BUILD: the Windows programs of
# WINDOWS-DIR (scripts/windows) under Wine in a private Xvfb, against the
# Linux build LINUX-BUILD (its window-snapshot tool, demo and breakout):
#   - each .exe static: only system DLLs imported, no DLL beside it;
#   - the demo's window "Bresenham circle", 640 x 480, exactly the 107 white
#     pixels of the octant and nothing else, the same bytes as the Linux
#     window's capture, and closed by a close request as a window manager
#     sends it (Alt+F4);
#   - breakout --autoplay for three seeds: the last frame's PNG byte for
#     byte the Linux build's, and the same score;
#   - SDL_VIDEODRIVER=bogus: the one line "Error in CSDL::Init : bogus not
#     available" (with Windows' CRLF) and status 1.
# Wine's settings come from the caller (scripts/lib/wine.sh). Every run has
# a deadline. Ends with "N passed, N failed".
set -uo pipefail
windows=$1
linux=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tally.sh"

# Windows' own DLLs, which every Windows has.
system_dlls=" advapi32.dll gdi32.dll imm32.dll kernel32.dll oleaut32.dll setupapi.dll shell32.dll "
system_dlls+=" user32.dll version.dll winmm.dll msvcrt.dll ole32.dll shlwapi.dll "
for exe in bresenham-circle sketch sprites breakout tiles circle_lab; do
    file=$windows/$exe.exe
    if [ ! -f "$file" ]; then
        fail "$exe.exe is missing"
        continue
    fi
    others=()
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | awk '/DLL Name:/ { print tolower($3) }' | sort -u); do
        [[ "$system_dlls" == *" $dll "* ]] || others+=("$dll")
    done
    if [ ${#others[@]} -eq 0 ]; then
        pass "$exe.exe imports only system DLLs ($(du -k "$file" | cut -f 1) KiB)"
    else
        fail "$exe.exe imports ${others[*]}"
    fi
done
if compgen -G "$windows/*.dll" >/dev/null; then
    fail "DLLs beside the programs: $(cd "$windows" && echo *.dll)"
else
    pass "no DLL beside the programs"
fi

# The demo's window, captured as the Linux tests capture it.
snapshot=$linux/tests/window-snapshot
if timeout 60 "$snapshot" "Bresenham circle" "$work/wine.png" "$(command -v wine)" \
    "$windows/bresenham-circle.exe" >"$work/snapshot.log" 2>&1; then
    pass "the demo's window under Wine, closed by a close request"
    read -r width height white other < <(python3 "$here/png_pixels.py" "$work/wine.png")
    if [ "$width x $height, $white white, $other other" = "640 x 480, 107 white, 0 other" ]; then
        pass "the demo's window: 640 x 480, 107 white pixels, nothing else"
    else
        fail "the demo's window: $width x $height, $white white and $other other pixels"
    fi
    if timeout 60 "$snapshot" "Bresenham circle" "$work/linux.png" "$linux/app/bresenham-circle" \
        >>"$work/snapshot.log" 2>&1 && cmp -s "$work/wine.png" "$work/linux.png"; then
        pass "the demo's window under Wine is the Linux window, pixel for pixel"
    else
        fail "the demo's window under Wine differs from the Linux window's"
    fi
else
    fail "the demo's window under Wine: $(cat "$work/snapshot.log")"
fi

# Breakout, headless: the same game on both.
for seed in 1 7 42; do
    wine_out=$(SDL_VIDEODRIVER=offscreen timeout 120 wine "$windows/breakout.exe" --seed "$seed" \
        --autoplay 600 --out "$work/wine-$seed.png" 2>"$work/breakout.err" | tr -d '\r')
    linux_out=$(SDL_VIDEODRIVER=offscreen timeout 60 "$linux/examples/breakout/breakout" --seed "$seed" \
        --autoplay 600 --out "$work/linux-$seed.png" 2>>"$work/breakout.err")
    if [ -n "$wine_out" ] && [ "$wine_out" = "$linux_out" ] && cmp -s "$work/wine-$seed.png" "$work/linux-$seed.png"; then
        pass "breakout --seed $seed --autoplay 600: the same PNG bytes and $wine_out as on Linux"
    else
        fail "breakout --seed $seed: '$wine_out' under Wine, '$linux_out' on Linux, $(cat "$work/breakout.err")"
    fi
done

# A driver that does not exist: one line, status 1.
SDL_VIDEODRIVER=bogus timeout 30 wine "$windows/bresenham-circle.exe" >"$work/bogus.out" 2>"$work/bogus.err"
status=$?
expected=$(printf 'Error in CSDL::Init : bogus not available\r\n' | od -c)
if [ "$status" -eq 1 ] && [ "$(od -c <"$work/bogus.out")" = "$expected" ]; then
    pass "SDL_VIDEODRIVER=bogus: one line and status 1"
else
    fail "SDL_VIDEODRIVER=bogus: status $status, $(od -c <"$work/bogus.out") $(cat "$work/bogus.err")"
fi

# The tiles example: its level's one-line failure, as on Linux.
timeout 30 wine "$windows/tiles.exe" nosuch.tmx >"$work/tiles.out" 2>"$work/tiles.err"
status=$?
if [ "$status" -eq 1 ] && [ "$(tr -d '\r' <"$work/tiles.err" | grep -c '^tiles: nosuch.tmx: missing (no such file)$')" -eq 1 ]; then
    pass "tiles.exe nosuch.tmx: one line naming the file and status 1"
else
    fail "tiles.exe nosuch.tmx: status $status, $(cat "$work/tiles.err")"
fi

tally "windows"
