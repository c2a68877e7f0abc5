#!/usr/bin/env bash
# The toolkit used from another project, both ways the README shows:
# installed into a prefix and found with find_package, and taken in with
# add_subdirectory beside targets named demo, display, input and media.
# Each consumer runs headless and its saved picture must be exactly what it
# drew (checked by package-picture-check).
# usage: check.sh BUILD_DIR SOURCE_DIR CHECKER
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) checker=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen
unset DISPLAY WAYLAND_DISPLAY
run() { (cd "$1" && timeout 30 "$2") && timeout 30 "$checker" "$1/consumer.png"; }

echo "== cmake --install into a prefix"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

echo "== find_package consumer"
cmake -S "$source/tests/package/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
run "$work/consumer" ./consumer

echo "== the sketch example against the installed package"
cmake -S "$source/examples/sketch" -B "$work/sketch" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/sketch" >/dev/null

echo "== the sprites example against the installed package (it draws its sheet as it builds)"
cmake -S "$source/examples/sprites" -B "$work/sprites" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/sprites" >/dev/null
timeout 30 "$work/sprites/sprites" --help >/dev/null

echo "== add_subdirectory consumer, without GoogleTest or Google Benchmark"
cmake -S "$source/tests/package/subdir" -B "$work/subdir" -DBC_SOURCE_DIR="$source" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build "$work/subdir" >/dev/null
run "$work/subdir" ./demo
cache_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$work/subdir/CMakeCache.txt")
if [ -n "$cache_type" ]; then
    echo "check.sh: the toolkit set the caller's build type to '$cache_type'" >&2
    exit 1
fi
if [ -e "$work/subdir/bresenham-circle/tests" ] || [ -e "$work/subdir/bresenham-circle/bench" ] ||
    [ -e "$work/subdir/bresenham-circle/app" ]; then
    echo "check.sh: the toolkit built its tests, benchmarks or demo inside another project" >&2
    exit 1
fi
echo "check.sh: both ways work"
