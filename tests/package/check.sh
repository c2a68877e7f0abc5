#!/usr/bin/env bash
# The toolkit used from another project, every way the README shows:
# installed into a prefix and found with find_package, built with the
# README's pkg-config line, fetched with the README's FetchContent file (from
# a git copy of this tree, branch main), and taken in with add_subdirectory
# beside targets named demo, display, input and media, installing nothing
# unless BC_INSTALL asks. The examples build against the installed package
# too (breakout also plays a few frames headless).
# Each consumer runs headless and its saved picture must be exactly what it
# drew (checked by package-picture-check). The pkg-config line is tried with
# g++ and clang++, and the README's whole CMakeLists.txt must default to an
# optimised build. The README's first game is built as the README shows,
# played, and packed by CPack into a .tar.gz that holds it, stripped, with
# its files, README.txt and NOTICES.txt, which names exactly the Debian
# source packages of the libraries on its link line (found by dpkg), and
# plays again unpacked.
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

echo "== the README's first game, built, played, packed and played unpacked"
source "$source/tests/package/readme_game.sh"
readme_game "$source" "$work/mygame"
cmake -S "$work/mygame" -B "$work/mygame/build" -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/game.log" 2>&1 ||
    { cat "$work/game.log" >&2; exit 1; }
grep -q "CMake Warning" "$work/game.log" && { cat "$work/game.log" >&2; exit 1; }
cmake --build "$work/mygame/build" >/dev/null
# The disk driver: a sound device anywhere, its output thrown away.
play() { (cd "$1" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null timeout 30 ./game "$2" 2>/dev/null); }
out=$(play "$work/mygame/build" 30) || { echo "check.sh: the first game failed: $out" >&2; exit 1; }
[ -z "$out" ] || { echo "check.sh: the first game printed: $out" >&2; exit 1; }
for file in hero.png jump.wav DejaVuSans.ttf; do
    mv "$work/mygame/build/$file" "$work/away"
    status=0
    out=$(play "$work/mygame/build" 30) || status=$?
    mv "$work/away" "$work/mygame/build/$file"
    [ $status -eq 1 ] && [[ $out == "cannot load $work/mygame/build/$file: missing (no such file)" ]] ||
        { echo "check.sh: the first game without $file: status $status, printed: $out" >&2; exit 1; }
done
cmake --build "$work/mygame/build" --target package >/dev/null
mkdir "$work/unpacked"
tar -xzf "$work/mygame/build/game-linux.tar.gz" -C "$work/unpacked"
listing=$(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')
[ "$listing" = "./game-linux/DejaVuSans.ttf ./game-linux/NOTICES.txt ./game-linux/README.txt ./game-linux/game ./game-linux/hero.png ./game-linux/jump.wav " ] ||
    { echo "check.sh: game-linux.tar.gz holds: $listing" >&2; exit 1; }
[ -z "$(readelf -S "$work/unpacked/game-linux/game" | grep -e '\.symtab' -e '\.debug')" ] ||
    { echo "check.sh: the packed game is not stripped" >&2; exit 1; }
[ -z "$(readelf -S "$work/mygame/build/game" | grep -e '\.symtab')" ] ||
    { echo "check.sh: the Release build of the game is not stripped" >&2; exit 1; }
# The notices against the libraries on the game's link line (the toolkit's
# own left out), each traced by dpkg to the package it came in and that
# package's source: not by the names the build knows them by.
wanted=$(tr ' ' '\n' <"$work/mygame/build/CMakeFiles/game.dir/link.txt" | grep '^/usr/lib/.*\.\(so\|a\)$' |
    while read -r library; do
        owner=$(dpkg-query -S "$library" 2>/dev/null | sed 's/[:,].*//')
        [ -n "$owner" ] || { echo "check.sh: no package holds $library" >&2; echo "?$library"; continue; }
        dpkg-query -W -f='${source:Package}\n' "$owner"
    done | sed 's/ .*//' | sort -u | tr '\n' ' ')
named=$(sed -n 's/^== \(.*\) (Debian source package)$/\1/p' "$work/unpacked/game-linux/NOTICES.txt" | sort -u | tr '\n' ' ')
[ -n "$wanted" ] && [ "$wanted" = "$named" ] ||
    { echo "check.sh: NOTICES.txt names '$named'; the game links the libraries of '$wanted'" >&2; exit 1; }
grep -q "^Copyright (c) .* the Bresenham circle authors" "$work/unpacked/game-linux/NOTICES.txt" ||
    { echo "check.sh: NOTICES.txt lacks the toolkit's licence" >&2; exit 1; }
# Played from another folder than its own: it finds its files beside itself.
mkdir "$work/elsewhere"
out=$(cd "$work/elsewhere" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null timeout 30 \
    "$work/unpacked/game-linux/game" 30 2>/dev/null) ||
    { echo "check.sh: the unpacked game failed: $out" >&2; exit 1; }
echo "== bresenham_circle_replay_test: golden frames written, matched, and a changed colour told"
replay=$work/replay
cmake -S "$source/tests/package/replay" -B "$replay" -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DRECORDING="$replay/level1.replay" -DGOLDEN="$replay/golden" >/dev/null
cmake --build "$replay" >/dev/null
(cd "$replay" && BC_RECORD=level1.replay timeout 30 ./replay-consumer)
# ctest's output of a failed test: the compare program's lines are in it.
replay_test() { (cd "$replay" && timeout 120 ctest --output-on-failure "$@" 2>&1); }
expect() {  # expect STATUS TEXT OUTPUT
    if [ "$1" != "$4" ] || [[ "$3" != *"$2"* ]]; then
        echo "check.sh: bresenham_circle_replay_test: status $4, not $1, or no '$2' in:" >&2
        printf '%s\n' "$3" >&2
        exit 1
    fi
}
out=$(replay_test) && status=0 || status=$?
expect 8 "the golden folder $replay/golden is missing" "$out" $status
[ ! -e "$replay/golden" ] || { echo "check.sh: a failed test made a golden folder" >&2; exit 1; }
cmake "$replay" -DBC_UPDATE_GOLDEN=ON >/dev/null
out=$(replay_test) && status=0 || status=$?
expect 0 "" "$out" $status
[ "$(cd "$replay/golden" && echo *)" = "frame-000010.png frame-000011.png frame-000012.png" ] ||
    { echo "check.sh: -DBC_UPDATE_GOLDEN=ON wrote $(ls "$replay/golden")" >&2; exit 1; }
cmake "$replay" -DBC_UPDATE_GOLDEN=OFF >/dev/null
out=$(replay_test) && status=0 || status=$?
expect 0 "" "$out" $status
# The box drawn in (21,128,64) where it was (40,110,50): 40 pixels of each frame.
cmake "$replay" -DBOX_COLOUR=0x158040 >/dev/null
cmake --build "$replay" >/dev/null
out=$(replay_test) && status=0 || status=$?
expect 8 "frame 10: 40 pixels differ, the first at (15, 6): 21,128,64 where the golden frame has 40,110,50" "$out" $status
expect 8 "frame 12: 40 pixels differ, the first at (17, 6)" "$out" $status
[ -s "$replay/level1-frames/diff-000010.png" ] || { echo "check.sh: no diff picture" >&2; exit 1; }
# An update from a replay that captured none of the frames writes nothing.
cmake "$replay" -DFRAMES=900-901 -DBC_UPDATE_GOLDEN=ON >/dev/null
out=$(replay_test) && status=0 || status=$?
expect 8 "frame 900 was not captured" "$out" $status
[ "$(cd "$replay/golden" && echo *)" = "frame-000010.png frame-000011.png frame-000012.png" ] ||
    { echo "check.sh: a failed update changed the golden folder" >&2; exit 1; }
# A golden frame of another size (the consumer's 40 x 24 picture).
cp "$work/consumer/consumer.png" "$replay/golden/frame-000011.png"
cmake "$replay" -DFRAMES=10-12 -DBC_UPDATE_GOLDEN=OFF >/dev/null
out=$(replay_test) && status=0 || status=$?
expect 8 "frame 11: 64 x 48 where the golden frame is 40 x 24" "$out" $status
if out=$(cmake "$replay" -DFRAMES=12-10 2>&1); then
    echo "check.sh: FRAMES 12-10 was taken" >&2
    exit 1
fi
expect 1 "FRAMES 12-10 is not a range of frames" "$out" 1

echo "== the pkg-config line of docs/own-project.md"
line='c++ main.cpp $(pkg-config --cflags --libs bresenham-circle)'
grep -qF "$line" "$source/docs/own-project.md" || { echo "check.sh: docs/own-project.md does not show: $line" >&2; exit 1; }
mkdir "$work/pc"
cp "$source/tests/package/consumer/main.cpp" "$source/tests/package/consumer/picture.h" "$work/pc/"
pc_dir=$(dirname "$(find "$work/prefix" -name bresenham-circle.pc)")
# With both compilers: the flags must ask for C++17 themselves.
for compiler in g++ clang++; do
    command -v $compiler >/dev/null || { echo "check.sh: no $compiler to try the line with" >&2; exit 1; }
    echo "   with $compiler"
    rm -f "$work/pc/a.out"
    (cd "$work/pc" && export PKG_CONFIG_PATH="$pc_dir" && eval "$compiler${line#c++}")
    run "$work/pc" ./a.out
done

echo "== the tile maps' pkg-config line of docs/tile-maps.md: the tiles example built by it"
line='c++ tiles.cpp $(pkg-config --cflags --libs bresenham-circle-tile-map)'
grep -qF "$line" "$source/docs/tile-maps.md" || { echo "check.sh: docs/tile-maps.md does not show: $line" >&2; exit 1; }
mkdir "$work/pc-tiles"
cp "$source/examples/tiles/tiles.cpp" "$work/pc-tiles/"
(cd "$work/pc-tiles" && export PKG_CONFIG_PATH="$pc_dir" && eval "$line" && timeout 30 ./a.out --help >/dev/null)
# ... and the toolkit's own line names no XML parser.
if PKG_CONFIG_PATH="$pc_dir" pkg-config --libs bresenham-circle | grep -q pugixml; then
    echo "check.sh: bresenham-circle's pkg-config line links pugixml" >&2
    exit 1
fi

# build_example NAME: the example's own project, as a user copies it, built
# against the installed package in $work/NAME.
build_example() {
    cmake -S "$source/examples/$1" -B "$work/$1" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
    cmake --build "$work/$1" >/dev/null
}

echo "== the sketch example against the installed package"
build_example sketch

echo "== the sprites example against the installed package (it draws its sheet as it builds)"
build_example sprites
timeout 30 "$work/sprites/sprites" --help >/dev/null

echo "== the tiles example against the installed package (BresenhamCircle::tile_map), its level refused by name when missing"
build_example tiles
timeout 30 "$work/tiles/tiles" --help >/dev/null
missing=$(SDL_VIDEODRIVER=dummy timeout 30 "$work/tiles/tiles" "$work/nosuch.tmx" 2>&1 || true)
[ "$missing" = "tiles: $work/nosuch.tmx: missing (no such file)" ] ||
    { echo "check.sh: tiles with a missing level printed '$missing'" >&2; exit 1; }
echo "== the circle lab against the installed package (BresenhamCircle::imgui)"
build_example circle_lab
timeout 30 "$work/circle_lab/circle_lab" --help >/dev/null

echo "== the breakout example against the installed package, 60 frames of it headless"
build_example breakout
score=$(timeout 30 "$work/breakout/breakout" --autoplay 60 --out "$work/breakout/last.png")
case "$score" in
"score "*) ;;
*) echo "check.sh: breakout --autoplay 60 printed '$score', no score" >&2; exit 1 ;;
esac
[ -s "$work/breakout/last.png" ] || { echo "check.sh: breakout saved no last.png" >&2; exit 1; }

echo "== add_subdirectory consumer, without GoogleTest or Google Benchmark"
cmake -S "$source/tests/package/subdir" -B "$work/subdir" -DBC_SOURCE_DIR="$source" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build "$work/subdir" >/dev/null
run "$work/subdir" ./demo
cmake --install "$work/subdir" --prefix "$work/subdir-prefix" >/dev/null
if [ -e "$work/subdir-prefix" ]; then
    echo "check.sh: as a subproject the toolkit installed, unasked:" >&2
    find "$work/subdir-prefix" -type f >&2
    exit 1
fi
cmake "$work/subdir" -DBC_INSTALL=ON >/dev/null
cmake --install "$work/subdir" --prefix "$work/asked-prefix" >/dev/null
for file in BresenhamCircleConfig.cmake bresenham-circle.pc screen.h libbc_display.a; do
    [ -n "$(find "$work/asked-prefix" -name "$file")" ] ||
        { echo "check.sh: BC_INSTALL=ON did not install $file" >&2; exit 1; }
done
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
echo "== the FetchContent file of docs/own-project.md, from a git copy of this tree"
mkdir "$work/repository" "$work/fetch"
(cd "$source" && git ls-files -z | xargs -0 cp --parents -t "$work/repository")
git -C "$work/repository" init -q -b main
git -C "$work/repository" add -A
git -C "$work/repository" -c user.name=check -c user.email=check@localhost commit -q -m copy
# The guide's block with FetchContent_Declare in it, its address made ours.
awk '/^```cmake$/ { block = ""; inside = 1; next }
     /^```$/ && inside { inside = 0; if (block ~ /FetchContent_Declare/) { printf "%s", block; exit } }
     inside { block = block $0 "\n" }' "$source/docs/own-project.md" |
    sed "s|GIT_REPOSITORY [^ ]*|GIT_REPOSITORY file://$work/repository|" > "$work/fetch/CMakeLists.txt"
grep -q "GIT_TAG main" "$work/fetch/CMakeLists.txt" ||
    { echo "check.sh: no FetchContent file with GIT_TAG main in docs/own-project.md" >&2; exit 1; }
cp "$source/tests/package/consumer/main.cpp" "$source/tests/package/consumer/picture.h" "$work/fetch/"
cmake -S "$work/fetch" -B "$work/fetch/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
cmake --build "$work/fetch/build" >/dev/null
run "$work/fetch/build" ./app
fetch_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$work/fetch/build/CMakeCache.txt")
[ "$fetch_type" = Release ] ||
    { echo "check.sh: the guide's CMakeLists.txt built as '$fetch_type', not Release" >&2; exit 1; }
echo "check.sh: every way works"
