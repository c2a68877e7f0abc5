#!/usr/bin/env python3
"""Writes the tiles example's level in Tiled's own format, beside this file:

    tiles.png   the tileset image: eight 16 x 16 tiles, 4 columns, 1 pixel apart
    box.png     the box's sprite sheet: four 12 x 14 cells in a row, standing
                and three steps of its walk
    tiles.tsx   the tileset (solid tiles carry the bool property "solid";
                the coin is animated)
    level.tmx   a level of 120 x 30 tiles in three layers, each in another
                encoding (CSV, base64 zlib, base64 gzip), and an object layer
                with the player's start

Tiled opens and saves all three. Run it again after changing it; the files
are committed, so the build needs no Python.
"""
import base64
import gzip
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
T = 16
COLUMNS, ROWS, SPACING = 4, 2, 1
W, H = 120, 30


def png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples; 8-bit RGBA, no filtering."""
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def tile(kind, x, y):
    """The colour of pixel (x, y) of tile `kind`."""
    clear = (0, 0, 0, 0)
    if kind == 0:  # earth, speckled
        return (120, 72, 40, 255) if (x * 7 + y * 13) % 11 else (90, 52, 30, 255)
    if kind == 1:  # grass over earth
        if y < 4:
            return (70, 170, 60, 255) if (x + y) % 5 else (50, 140, 50, 255)
        return tile(0, x, y)
    if kind == 2:  # stone block with a bevel
        if x == 0 or y == 0:
            return (190, 190, 200, 255)
        if x == T - 1 or y == T - 1:
            return (80, 80, 95, 255)
        return (140, 140, 155, 255)
    if kind == 3:  # a bush, half see-through at its rim
        d = (x - 7.5) ** 2 + (y - 11) ** 2
        return (40, 120, 50, 255) if d < 30 else (40, 120, 50, 120) if d < 45 else clear
    if kind == 4:  # a cloud
        d = min((x - 5) ** 2 + (y - 9) ** 2, (x - 10) ** 2 + (y - 8) ** 2)
        return (245, 245, 255, 230) if d < 18 else clear
    if kind in (5, 6):  # a coin, turning: wide, then narrow
        half = 5 if kind == 5 else 2
        inside = abs(x - 7.5) <= half and abs(y - 7.5) <= 5.5
        return (250, 210, 50, 255) if inside else clear
    # 7: a dark wall behind the level
    return (40, 44, 70, 255) if (x // 8 + y // 4) % 2 else (34, 38, 60, 255)


def sheet():
    width = COLUMNS * T + (COLUMNS - 1) * SPACING
    height = ROWS * T + (ROWS - 1) * SPACING
    pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]
    for kind in range(COLUMNS * ROWS):
        left = (kind % COLUMNS) * (T + SPACING)
        top = (kind // COLUMNS) * (T + SPACING)
        for y in range(T):
            for x in range(T):
                pixels[top + y][left + x] = tile(kind, x, y)
    png(os.path.join(HERE, "tiles.png"), width, height, pixels)
    return width, height


BOX_W, BOX_H, BOX_FRAMES = 12, 14, 4


def box(frame, x, y):
    """Pixel (x, y) of the box's cell `frame`: a red box with a dark rim and
    two eyes; its feet step while it walks (frames 1 to 3)."""
    clear, rim, red, white, dark = (0, 0, 0, 0), (60, 10, 10, 255), (240, 60, 60, 255), \
        (255, 255, 255, 255), (20, 20, 30, 255)
    if y >= BOX_H - 2:  # the feet, under the body
        feet = {0: (2, 8), 1: (1, 8), 2: (2, 9), 3: (3, 8)}[frame]
        return dark if any(f <= x < f + 2 for f in feet) else clear
    body_h = BOX_H - 2
    if x in (0, BOX_W - 1) or y in (0, body_h - 1):
        return rim
    look = {0: 0, 1: 1, 2: 1, 3: 1}[frame]  # walking, it looks ahead
    if 3 <= y <= 5 and (2 <= x <= 4 or 7 <= x <= 9):
        return dark if y >= 4 and x in (3 + look, 8 + look) else white
    return red


def box_sheet():
    pixels = [[box(f, x, y) for f in range(BOX_FRAMES) for x in range(BOX_W)]
              for y in range(BOX_H)]
    png(os.path.join(HERE, "box.png"), BOX_FRAMES * BOX_W, BOX_H, pixels)


def layers():
    back = [[0] * W for _ in range(H)]
    ground = [[0] * W for _ in range(H)]
    decor = [[0] * W for _ in range(H)]
    for x in range(W):  # clouds high up, the wall low down
        if x % 9 in (2, 3):
            back[3 + (x // 9) % 4][x] = 5
        for y in range(20, H):
            back[y][x] = 8
    for x in range(W):
        if 40 <= x < 44 or 80 <= x < 83:
            continue  # pits
        ground[26][x] = 2
        for y in range(27, H):
            ground[y][x] = 1
    for left, top, length in ((10, 21, 6), (24, 17, 5), (46, 20, 8), (60, 15, 4), (70, 22, 5),
                              (90, 18, 7), (104, 21, 6)):
        for x in range(left, left + length):
            ground[top][x] = 3
    for x in range(W):  # a ceiling
        ground[0][x] = 3
    for x in (0, W - 1):  # walls at both ends
        for y in range(H):
            ground[y][x] = 3
    for x in (18, 30, 52, 95):  # pillars
        for y in range(22, 26):
            ground[y][x] = 3
    for x in range(12, W - 12, 7):
        decor[20][x] = 6
        decor[25][x + 3] = 4 | 0x80000000 if x % 2 else 4  # bushes, some flipped
    return back, ground, decor


def words(rows):
    return b"".join(struct.pack("<I", v) for row in rows for v in row)


def level():
    back, ground, decor = layers()
    csv = ",\n".join(",".join(str(v) for v in row) for row in back)
    zlib_data = base64.b64encode(zlib.compress(words(ground), 9)).decode()
    gzip_data = base64.b64encode(gzip.compress(words(decor), 9, mtime=0)).decode()
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" width="{W}" height="{H}" tilewidth="{T}" tileheight="{T}" infinite="0" nextlayerid="5" nextobjectid="2">
 <properties>
  <property name="title" value="The tiles example"/>
 </properties>
 <tileset firstgid="1" source="tiles.tsx"/>
 <layer id="1" name="back" width="{W}" height="{H}">
  <data encoding="csv">
{csv}
</data>
 </layer>
 <layer id="2" name="ground" width="{W}" height="{H}">
  <data encoding="base64" compression="zlib">
   {zlib_data}
  </data>
 </layer>
 <layer id="3" name="decor" width="{W}" height="{H}">
  <data encoding="base64" compression="gzip">
   {gzip_data}
  </data>
 </layer>
 <objectgroup id="4" name="objects">
  <object id="1" name="start" x="40" y="380">
   <point/>
  </object>
 </objectgroup>
</map>
"""


def tileset(width, height):
    solid = "".join(f"""  <tile id="{i}">
   <properties>
    <property name="solid" type="bool" value="true"/>
   </properties>
  </tile>
""" for i in (0, 1, 2))
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="tiles" tilewidth="{T}" tileheight="{T}" spacing="{SPACING}" tilecount="{COLUMNS * ROWS}" columns="{COLUMNS}">
 <image source="tiles.png" width="{width}" height="{height}"/>
{solid}  <tile id="5">
   <animation>
    <frame tileid="5" duration="250"/>
    <frame tileid="6" duration="250"/>
   </animation>
  </tile>
</tileset>
"""


def main():
    width, height = sheet()
    box_sheet()
    with open(os.path.join(HERE, "tiles.tsx"), "w", newline="\n") as out:
        out.write(tileset(width, height))
    with open(os.path.join(HERE, "level.tmx"), "w", newline="\n") as out:
        out.write(level())


if __name__ == "__main__":
    main()
