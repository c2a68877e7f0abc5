#!/usr/bin/env bash
# tests/windows/package.sh WINDOWS-BUILD SOURCE-DIR CHECKER: the toolkit used
# from another project on Windows, as the README shows it: the Windows build
# installed into a prefix, the package test's consumer cross-built against it
# with find_package(BresenhamCircle), the mingw toolchain file and the
# Windows libraries' prefix, then run under Wine headless; the picture it
# saves must be exactly what it drew (CHECKER, the Linux build's
# package-picture-check). Then the README's first game, cross-built as the
# README shows (the toolchain file as installed) and packed by CPack: the zip
# holds the stripped game.exe, its files, README.txt with CRLF line ends and
# NOTICES.txt with the Windows libraries' notices; unpacked in a folder of
# its own, the game plays there under Wine and prints nothing. Wine's
# settings come from the caller.
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) checker=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
libs=$source/build/windows-libs/prefix

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source/tests/package/consumer" -B "$work/consumer" \
    -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$work/prefix;$libs" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
cmake --build "$work/consumer" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
(cd "$work/consumer" && SDL_VIDEODRIVER=offscreen timeout 60 wine ./consumer.exe)
timeout 30 "$checker" "$work/consumer/consumer.png"
echo "the package consumer, cross-built and run under Wine: its picture as drawn"

source "$source/tests/package/readme_game.sh"
readme_game "$source" "$work/mygame"
cmake -S "$work/mygame" -B "$work/mygame/build-windows" \
    -DCMAKE_TOOLCHAIN_FILE="$work/prefix/lib/cmake/BresenhamCircle/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$work/prefix;$libs" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
if grep -q "CMake Warning" "$work/configure.log"; then cat "$work/configure.log"; exit 1; fi
cmake --build "$work/mygame/build-windows" --target package >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; exit 1; }
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work/mygame/build-windows/game-windows.zip")
listing=$(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')
[ "$listing" = "./game-windows/DejaVuSans.ttf ./game-windows/NOTICES.txt ./game-windows/README.txt ./game-windows/game.exe ./game-windows/hero.png ./game-windows/jump.wav " ] ||
    { echo "package.sh: game-windows.zip holds: $listing"; exit 1; }
game=$work/unpacked/game-windows
# Stripped: no symbol table, no debugging sections.
if x86_64-w64-mingw32-objdump -h "$game/game.exe" | grep -q '\.debug' ||
    [ -n "$(x86_64-w64-mingw32-nm "$game/game.exe" 2>/dev/null | head -n 1)" ]; then
    echo "package.sh: game.exe in the zip is not stripped"
    exit 1
fi
[ "$(grep -c $'\r$' "$game/README.txt")" = "$(wc -l <"$game/README.txt")" ] ||
    { echo "package.sh: README.txt in the zip has lines without CRLF"; exit 1; }
# The static link's libraries, each with its notice (the toolkit's own
# libraries' and the C and C++ runtimes' among them).
for package in libsdl2 libsdl2-image libsdl2-mixer libpng1.6 zlib giflib freetype harfbuzz \
    libvorbis libogg flac gcc-mingw-w64 mingw-w64; do
    grep -q "^== $package (Debian source package)$" "$game/NOTICES.txt" ||
        { echo "package.sh: NOTICES.txt has no notice of $package"; exit 1; }
done
grep -q "^== Also linked" "$game/NOTICES.txt" &&
    { echo "package.sh: NOTICES.txt names libraries without a notice: $(tail -n 1 "$game/NOTICES.txt")"; exit 1; }
# Played from another folder than its own (a shortcut's start folder, say):
# it finds its files beside itself. SDL's disk driver is a sound device anywhere.
mkdir "$work/elsewhere"
out=$(cd "$work/elsewhere" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=NUL \
    timeout 60 wine "$game/game.exe" 30 2>/dev/null | tr -d '\r') ||
    { echo "package.sh: the unpacked game under Wine failed: $out"; exit 1; }
[ -z "$out" ] || { echo "package.sh: the unpacked game under Wine printed: $out"; exit 1; }
echo "the README's game as a zip: the stripped game.exe, its files, README.txt and the notices; it plays unpacked under Wine, started from another folder"
