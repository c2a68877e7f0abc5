#!/usr/bin/env bash
# bresenham_circle_web_page's, bresenham_circle_add_files' and
# bresenham_circle_package's answers to a wrong call, each a clear CMake
# error naming what is wrong, and their quiet success with awkward file names
# (spaces, non-ASCII, a subfolder; # $ < > are refused), in a small project that includes the
# functions' file as the toolkit's own CMakeLists.txt does. Outside an
# emscripten build the page's function checks its arguments and makes
# nothing, and add_files copies the files beside the program as it is built.
# With "emscripten" after it, the same project is also configured with
# emcmake: the page's title and file list written safely, the files copied
# beside the page with its notices, linked from it, and nothing copied or
# made for a wrong call.
# usage: web_page_check.sh SOURCE_DIR [emscripten]
set -uo pipefail
source=$(cd "$1" && pwd)
configure=(cmake)
[ "${2:-}" = emscripten ] && configure=(emcmake cmake)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# CASE NAME, the lines of CMake after the executable "game", and the text the
# error must hold ("" for a configure that must succeed).
try() {
    local name=$1 body=$2 want=$3 dir="$work/$1"
    mkdir -p "$dir/files/levels"
    printf 'int main() { return 0; }\n' >"$dir/main.cpp"
    printf 'one\n' >"$dir/files/levels/a level é.txt"
    local mark
    for mark in '#' '$' '<' '>'; do printf 'one\n' >"$dir/files/levels/a level ${mark}1.txt"; done
    printf 'two\n' >"$dir/files/plain.txt"
    printf 'cmake_minimum_required(VERSION 3.16)\nproject(WebPageCheck LANGUAGES CXX)\ninclude("%s/cmake/BresenhamCircleWebPage.cmake")\nadd_executable(game main.cpp)\nadd_library(pieces STATIC main.cpp)\n%s\n' \
        "$source" "$body" >"$dir/CMakeLists.txt"
    local out status
    out=$(timeout 180 "${configure[@]}" -S "$dir" -B "$dir/build" 2>&1)
    status=$?
    if [ -z "$want" ]; then
        [ $status -eq 0 ] || { echo "FAILED $name: configure failed: $out"; failed=1; return; }
        if [ "${configure[0]}" = emcmake ]; then
            web_page "$name" "$dir/build"
            return
        fi
        if [ "$name" = files_beside ]; then
            beside "$name" "$dir/build"
            return
        fi
        # Nothing made beside the program outside emscripten.
        if [ -n "$(find "$dir/build" -name '*.html' -o -name 'plain.txt')" ]; then
            echo "FAILED $name: a page or a copy was made outside emscripten"
            failed=1
            return
        fi
    else
        if [ $status -eq 0 ]; then
            echo "FAILED $name: configured, but should have said: $want"
            failed=1
            return
        fi
        # CMake wraps its messages: compared with the lines joined.
        if ! grep -qF -- "$want" <<<"$(tr -s ' \n' '  ' <<<"$out")"; then
            echo "FAILED $name: the error does not say '$want': $out"
            failed=1
            return
        fi
    fi
    echo "ok     $name"
}

# The emscripten build's page and copies, for the awkward names.
web_page() {
    local name=$1 build=$2
    if [ "$name" = awkward_names ]; then
        local html="$build/game.html"
        grep -qF '<title>Tom &amp; Jerry &lt;3</title>' "$html" ||
            { echo "FAILED $name: the title as HTML: $(grep title "$html")"; failed=1; return; }
        grep -qF "files: ['files/levels/a level é.txt', 'files/plain.txt']" "$html" &&
            grep -qF "defaultArguments: ['a b', 'it\\'s']" "$html" ||
            { echo "FAILED $name: the page's settings: $(grep 'var Page' "$html")"; failed=1; return; }
        timeout 120 cmake --build "$build" --target game_web_files >/dev/null 2>&1 &&
            [ "$(cat "$build/files/levels/a level é.txt")" = one ] &&
            [ "$(cat "$build/files/plain.txt")" = two ] ||
            { echo "FAILED $name: the files were not copied beside the page"; failed=1; return; }
        grep -qF '<a href="game-notices.txt">' "$html" &&
            grep -q "^== The Bresenham circle toolkit (zlib licence)$" "$build/game-notices.txt" &&
            grep -q "^== emscripten (Debian source package)$" "$build/game-notices.txt" ||
            { echo "FAILED $name: no notices beside the page, or no link to them"; failed=1; return; }
    fi
    echo "ok     $name (emscripten)"
}

# The desktop build's copies beside the program, each file once, in its subfolder.
beside() {
    local name=$1 build=$2
    timeout 120 cmake --build "$build" >/dev/null 2>&1 &&
        [ "$(cat "$build/files/levels/a level é.txt")" = one ] &&
        [ "$(cat "$build/files/plain.txt")" = two ] ||
        { echo "FAILED $name: the files were not copied beside the program"; failed=1; return; }
    echo "ok     $name"
}

try a_library 'bresenham_circle_web_page(pieces)' \
    "bresenham_circle_web_page(pieces): pieces is not an executable"
try an_imported_program 'add_executable(tool IMPORTED)
bresenham_circle_web_page(tool)' "bresenham_circle_web_page(tool): tool is not an executable"
try no_such_target 'bresenham_circle_web_page(gmae)' \
    "bresenham_circle_web_page(gmae): there is no target gmae"
try a_missing_file 'bresenham_circle_web_page(game FILES files/plain.txt files/nosuch.png)' \
    "FILES: there is no file 'files/nosuch.png'"
try a_missing_absolute_file 'bresenham_circle_web_page(game FILES /nowhere/sheet.png)' \
    "FILES: there is no file '/nowhere/sheet.png'"
try a_folder 'bresenham_circle_web_page(game FILES files/levels)' \
    "FILES: 'files/levels' is a folder"
try a_way_out 'bresenham_circle_web_page(game FILES ../outside.txt)' \
    "FILES: '../outside.txt' leads out of its folder"
# Each character a build rule cannot name, refused by name.
for mark in hash:'#' dollar:'$' less:'<' greater:'>'; do
    printf -v marked 'files/levels/a level %s1.txt' "${mark#*:}"
    try "a_${mark%%:*}" "bresenham_circle_web_page(game FILES \"$marked\")" \
        "FILES: '$marked' has one of # < > \$ \" in its name"
done
try a_misspelt_keyword 'bresenham_circle_web_page(game TITEL "Game")' \
    "bresenham_circle_web_page(game): unknown arguments: TITEL"
try an_unknown_use 'bresenham_circle_web_page(game USES SOUNDS)' \
    "bresenham_circle_web_page(game): USES SOUNDS: it takes FONTS and SOUND_FILES"
try both_uses 'bresenham_circle_web_page(game USES SOUND_FILES FONTS)' ""
try awkward_names 'bresenham_circle_web_page(game TITLE "Tom & Jerry <3" FILES "files/levels/a level é.txt" files/plain.txt ARGUMENTS "a b" "it'"'"'s")' ""
try a_generated_file 'set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/made.png PROPERTIES GENERATED TRUE)
bresenham_circle_web_page(game FILES ${CMAKE_CURRENT_BINARY_DIR}/made.png)' ""
try add_files_no_such_target 'bresenham_circle_add_files(gmae files/plain.txt)' \
    "bresenham_circle_add_files(gmae): there is no target gmae"
try add_files_a_missing_file 'bresenham_circle_add_files(game files/plain.txt files/nosuch.png)' \
    "bresenham_circle_add_files(game): FILES: there is no file 'files/nosuch.png'"
try add_files_a_way_out 'bresenham_circle_add_files(game ../outside.txt)' \
    "bresenham_circle_add_files(game): FILES: '../outside.txt' leads out of its folder"
try add_files_a_folder 'bresenham_circle_add_files(game files/levels)' \
    "bresenham_circle_add_files(game): FILES: 'files/levels' is a folder"
try package_a_misspelt_keyword 'bresenham_circle_package(game READ me.txt)' \
    "bresenham_circle_package(game): unknown arguments: READ"
try package_no_readme 'bresenham_circle_package(game README nosuch.txt)' \
    "bresenham_circle_package(game): README: there is no file"
try notices_no_such_target 'bresenham_circle_notices(gmae notices.txt)' \
    "bresenham_circle_notices(gmae): there is no target gmae"
if [ "${configure[0]}" = emcmake ]; then
    try add_files_in_the_browser 'bresenham_circle_add_files(game files/plain.txt)' ""
else
    try files_beside 'bresenham_circle_add_files(game "files/levels/a level é.txt" files/plain.txt)' ""
fi
exit $failed
