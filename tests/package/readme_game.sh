# Sourced by the package tests: readme_game SOURCE DIR writes into DIR the
# README's first game as a newcomer makes it: its CMakeLists.txt and
# main.cpp taken from the README's blocks (the cmake block that calls
# bresenham_circle_package, the C++ block that opens "My game") and the
# three files its `cp` lines copy, so that the README is what is tested.
readme_game() {
    local source=$1 dir
    dir=$(mkdir -p "$2" && cd "$2" && pwd) || return 1
    awk -v dir="$dir" '
        /^```(cmake|cpp)$/ { kind = substr($0, 4); block = ""; inside = 1; next }
        /^```$/ && inside {
            inside = 0
            if (kind == "cmake" && block ~ /bresenham_circle_package\(game\)/) printf "%s", block > (dir "/CMakeLists.txt")
            if (kind == "cpp" && block ~ /"My game"/) printf "%s", block > (dir "/main.cpp")
        }
        inside { block = block $0 "\n" }' "$source/README.md"
    local file
    for file in CMakeLists.txt main.cpp; do
        [ -s "$dir/$file" ] || { echo "readme_game: no $file of the first game in README.md" >&2; return 1; }
    done
    # The README's lines "cp FROM mygame/NAME", run from the top of the tree.
    local copies
    copies=$(sed -n 's|^cp \([^ ]*\) mygame/\([^ ]*\).*$|\1 \2|p' "$source/README.md")
    [ "$(printf '%s\n' "$copies" | grep -c .)" -eq 3 ] ||
        { echo "readme_game: the README does not copy the game's three files: $copies" >&2; return 1; }
    local from to
    while read -r from to; do
        [ -n "$to" ] || to=$(basename "$from")
        (cd "$source" && cp "$from" "$dir/$to") || return 1
    done <<<"$copies"
}
