#!/usr/bin/env bash
# Every C++ block of README.md and docs/*.md that has #include lines compiles as shown:
# whole when it has a main, otherwise its #include lines first and the rest
# wrapped in one. Taken from the pages as they are when the test runs, so a
# block added or changed later is checked too. A whole program (a block with
# a main) is also in the committed clang-format style, ready to be a file.
# usage: readme_blocks.sh SOURCE_DIR COMPILER [FLAG...]
set -uo pipefail
source=$(cd "$1" && pwd)
compiler=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each ```cpp block into work/block-PAGE-LINE.cpp, LINE its first line in
# the page, PAGE the page's name with its folder's slash made a '+'.
pages=("$source/README.md" "$source"/docs/*.md)
for page in "${pages[@]}"; do
    name=${page#"$source"/}
    awk -v out="$work" -v page="${name//\//+}" '
        /^```(cpp|c\+\+|cxx)[[:space:]]*$/ { file = sprintf("%s/block-%s-%d.cpp", out, page, NR + 1); next }
        /^```/ { if (file != "") close(file); file = ""; next }
        file != "" { print > file }
    ' "$page"
done

failed=0
checked=0
for block in "$work"/block-*.cpp; do
    [ -e "$block" ] || continue
    grep -q '^[[:space:]]*#[[:space:]]*include' "$block" || continue
    where=${block##*/block-}
    where=${where%.cpp}
    line=${where##*-}
    page=${where%-*}
    page=${page//+//}
    file="$work/check-$where.cpp"
    whole=0
    if grep -Eq '(^|[^[:alnum:]_])main[[:space:]]*\(' "$block"; then
        whole=1
        cp "$block" "$file"
    else
        {
            grep '^[[:space:]]*#' "$block"
            echo 'int main()'
            echo '{'
            grep -v '^[[:space:]]*#' "$block"
            echo '}'
        } > "$file"
    fi
    checked=$((checked + 1))
    if ! "$compiler" -std=c++17 -fsyntax-only -I"$source" "$@" "$file" 2>"$work/errors"; then
        echo "$page, the C++ block at line $line does not compile:" >&2
        cat "$work/errors" >&2
        failed=1
    fi
    if [ $whole -eq 1 ] && command -v clang-format >/dev/null 2>&1; then
        # The style file is found from the file's own folder.
        cp "$source/.clang-format" "$work/.clang-format"
        if ! clang-format --dry-run --Werror "$file" 2>"$work/format"; then
            echo "$page, the program at line $line is not in the committed style:" >&2
            cat "$work/format" >&2
            failed=1
        fi
    fi
done
if [ $checked -eq 0 ]; then
    echo "readme_blocks.sh: no C++ block with #include lines found in README.md or docs/" >&2
    exit 1
fi
[ $failed -eq 0 ] && echo "readme_blocks.sh: $checked C++ blocks of README.md and docs/ compile"
exit $failed
