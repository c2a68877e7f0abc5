#!/usr/bin/env bash
# scripts/compare on pictures made here: equal files and folders (status 0,
# "0 ... differ"), a changed pixel, another size, a frame only on one side
# (status 1, the counts, the picture of differences), and a file that is no
# picture or no path at all (status 2, one line).
# usage: compare.sh SOURCE_DIR
set -uo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=/usr/bin/python3
[ -x "$python" ] || python=python3
failed=0
fail() {
    echo "compare.sh: $*" >&2
    failed=1
}
"$python" - "$work" <<'PY'
import os, sys
from PIL import Image
work = sys.argv[1]
for folder in ("a", "b", "c"):
    os.mkdir(os.path.join(work, folder))
for n in range(3):
    picture = Image.new("RGBA", (8, 6), (10 * n, 20, 30, 255))
    for folder in ("a", "b", "c"):
        picture.save(os.path.join(work, folder, "frame-%06d.png" % n))
changed = Image.open(os.path.join(work, "c", "frame-000001.png"))
changed.putpixel((3, 2), (255, 255, 255, 255))
changed.putpixel((7, 5), (0, 0, 0, 255))
changed.save(os.path.join(work, "c", "frame-000001.png"))
Image.new("RGBA", (8, 6), (0, 0, 0, 255)).save(os.path.join(work, "c", "frame-000003.png"))
Image.new("RGBA", (4, 6), (0, 20, 30, 255)).save(os.path.join(work, "small.png"))
open(os.path.join(work, "text.png"), "w").write("not a picture\n")
PY
check() {  # expected status, expected line, arguments...
    local want=$1 line=$2
    shift 2
    out=$("$source/scripts/compare" "$@" 2>"$work/err")
    status=$?
    [ $status -eq "$want" ] || fail "compare $*: status $status, not $want ($out $(cat "$work/err"))"
    if [ "$want" -eq 2 ]; then
        [ "$(cat "$work/err")" = "$line" ] || fail "compare $*: said '$(cat "$work/err")'"
    else
        [[ $out == *"$line"* ]] || fail "compare $*: printed '$out'"
    fi
}
check 0 "0 of 3 frames differ, 0 pixels differ" "$work/a" "$work/b"
check 0 "0 of 1 frames differ, 0 pixels differ" "$work/a/frame-000000.png" "$work/b/frame-000000.png"
check 1 "2 of 4 frames differ, 2 pixels differ" "$work/a" "$work/c" "$work/diff.png"
[ -f "$work/diff.png" ] || fail "no picture of the differences"
"$python" - "$work/diff.png" <<'PY' || fail "the differing pixels are not marked"
import sys
from PIL import Image
picture = Image.open(sys.argv[1]).convert("RGB")
marked = [(x, y) for y in range(6) for x in range(8) if picture.getpixel((x, y)) == (255, 0, 255)]
sys.exit(0 if marked == [(3, 2), (7, 5)] else 1)
PY
check 1 "frame-000003.png: only in $work/c" "$work/a" "$work/c"
check 1 "1 of 1 frames differ, 48 pixels differ" "$work/a/frame-000000.png" "$work/small.png"
check 0 "0 of 3 frames differ" "$work/a" "$work/b" "$work/diff.png"
[ ! -e "$work/diff.png" ] || fail "an old picture of differences was left for equal frames"
check 2 "scripts/compare: cannot read $work/none.png: no such file or folder" \
    "$work/a/frame-000000.png" "$work/none.png"
[[ $("$source/scripts/compare" "$work/a/frame-000000.png" "$work/text.png" 2>&1) == \
    "scripts/compare: cannot read $work/text.png: "* ]] || fail "a file that is no picture"
check 2 "scripts/compare: give two files or two folders" "$work/a" "$work/small.png"
[ $failed -eq 0 ] && echo "compare.sh: scripts/compare counts and marks what differs"
exit $failed
