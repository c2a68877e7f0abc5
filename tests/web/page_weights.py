"""What a page weighs (its .wasm and .js, raw and gzipped), which of the
libraries a page should carry only when it uses them are in it (found by
strings of their own in the .wasm), and the targets. Read by the browser
test (tests/web/browser_test.py) and the benchmark (bench/web_bench.py)."""

import gzip
import os

# The most a page may weigh, gzipped, .wasm and .js together (bytes): the
# demo, and a game with a font, sound files and music (bench/web_game.cpp).
TARGETS = {"demo": 400 * 1000, "game": 1200 * 1000}

# A library, and strings of its that no other library of the pages has.
MARKS = {
    "libsndfile": (b"libsndfile",),
    "libsoxr": (b"soxr",),
    "libvorbis": (b"Xiph.Org libVorbis",),
    "libFLAC": (b"reference libFLAC",),
    "mpg123": (b"mpg123",),
    "SDL2_mixer's own decoders": (b"stb_vorbis", b"drmp3", b"drflac"),
    "FreeType": (b"FreeType",),
    "HarfBuzz": (b"harfbuzz",),
}
SOUND = ("libsndfile", "libsoxr", "libvorbis", "libFLAC", "mpg123", "SDL2_mixer's own decoders")
FONTS = ("FreeType", "HarfBuzz")


def weigh(folder, page):
    """(raw, gzipped) bytes of PAGE.wasm and PAGE.js in FOLDER."""
    raw = packed = 0
    for extension in (".wasm", ".js"):
        with open(os.path.join(folder, page + extension), "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, 9))
    return raw, packed


def carried(folder, page):
    """The libraries of MARKS that PAGE.wasm carries."""
    with open(os.path.join(folder, page + ".wasm"), "rb") as f:
        code = f.read()
    return [name for name, marks in MARKS.items() if any(mark in code for mark in marks)]
