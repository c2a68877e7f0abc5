#!/usr/bin/env bash
# tests/windows/package.sh WINDOWS-BUILD SOURCE-DIR CHECKER: the toolkit used
# from another project on Windows, as the README shows it: the Windows build
# installed into a prefix, the package test's consumer cross-built against it
# with find_package(BresenhamCircle), the mingw toolchain file and the
# Windows libraries' prefix, then run under Wine headless; the picture it
# saves must be exactly what it drew (CHECKER, the Linux build's
# package-picture-check). Wine's settings come from the caller.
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
