"""scripts/compare A B [DIFF.png]: two PNGs or two folders of frames, pixel for pixel."""
import os
import sys

from PIL import Image


def load(path):
    try:
        with Image.open(path) as picture:
            return picture.convert("RGBA")
    except (OSError, ValueError) as error:
        print(f"scripts/compare: cannot read {path}: {error}", file=sys.stderr)
        sys.exit(2)


def differing(a, b):
    """The positions where two pictures of one size differ."""
    pa, pb = a.tobytes(), b.tobytes()
    if pa == pb:
        return []
    width = a.size[0]
    return [(i % width, i // width) for i in range(a.size[0] * a.size[1])
            if pa[4 * i:4 * i + 4] != pb[4 * i:4 * i + 4]]


def marked(b, where, size):
    """B greyed to a third, its differing pixels magenta."""
    grey = b.convert("L").point(lambda v: v // 3).convert("RGB")
    if grey.size != size:
        grey = Image.new("RGB", size)
    pixels = grey.load()
    for x, y in where:
        pixels[x, y] = (255, 0, 255)
    return grey


def compare(a_path, b_path):
    """(pixels differing, the diff picture or None)."""
    a, b = load(a_path), load(b_path)
    if a.size != b.size:
        size = (max(a.size[0], b.size[0]), max(a.size[1], b.size[1]))
        print(f"{os.path.basename(a_path)}: {a.size[0]} x {a.size[1]} against "
              f"{b.size[0]} x {b.size[1]}")
        return size[0] * size[1], Image.new("RGB", size, (255, 0, 255))
    where = differing(a, b)
    return len(where), (marked(b, where, b.size) if where else None)


def frames(folder):
    return sorted(name for name in os.listdir(folder) if name.lower().endswith(".png"))


def main(argv):
    a, b = argv[0], argv[1]
    diff_path = argv[2] if len(argv) > 2 else None
    for path in (a, b):
        if not os.path.exists(path):
            print(f"scripts/compare: cannot read {path}: no such file or folder", file=sys.stderr)
            return 2
    if os.path.isdir(a) != os.path.isdir(b):
        print("scripts/compare: give two files or two folders", file=sys.stderr)
        return 2
    first_diff = None
    if os.path.isdir(a):
        in_a, in_b = frames(a), frames(b)
        names = sorted(set(in_a) | set(in_b))
        frames_differ = pixels_differ = 0
        for name in names:
            if name not in in_a or name not in in_b:
                frames_differ += 1
                print(f"{name}: only in {a if name in in_a else b}")
                continue
            count, picture = compare(os.path.join(a, name), os.path.join(b, name))
            if count:
                frames_differ += 1
                pixels_differ += count
                if first_diff is None:
                    first_diff = (name, picture)
        print(f"{frames_differ} of {len(names)} frames differ, {pixels_differ} pixels differ")
    else:
        pixels_differ, picture = compare(a, b)
        frames_differ = 1 if pixels_differ else 0
        if picture is not None:
            first_diff = (os.path.basename(b), picture)
        print(f"{frames_differ} of 1 frames differ, {pixels_differ} pixels differ")
    if diff_path is not None and first_diff is not None:
        first_diff[1].save(diff_path)
        print(f"wrote {diff_path} ({first_diff[0]})")
    elif diff_path is not None and os.path.exists(diff_path):
        os.remove(diff_path)  # an old picture of differences would mislead
    return 0 if frames_differ == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
