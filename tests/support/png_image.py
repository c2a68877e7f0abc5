"""An 8-bit grey, RGB or RGBA PNG without interlacing (what Chromium, the
toolkit's writer and the window captures make) read into RGBA pixels with
nothing but the standard library, for the browser and Windows checks.
(Image.differences compares two pictures' colours.)"""

import struct
import zlib


class Image:
    """Pixels as (red, green, blue, alpha) rows."""

    def __init__(self, width, height, rgba):
        self.width, self.height, self.rgba = width, height, rgba

    def pixel(self, x, y):
        i = 4 * (y * self.width + x)
        return tuple(self.rgba[i:i + 4])

    def rgb(self, x, y):
        return self.pixel(x, y)[:3]

    def differences(self, other):
        """Pixels whose colour differs (alpha ignored)."""
        if (self.width, self.height) != (other.width, other.height):
            return self.width * self.height
        count = 0
        a, b = self.rgba, other.rgba
        for i in range(0, len(a), 4):
            if a[i:i + 3] != b[i:i + 3]:
                count += 1
        return count


def read_png(data):
    """An 8-bit grey, RGB or RGBA PNG without interlacing (what Chromium and
    the toolkit's writer make)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("unsupported PNG (depth %d, colour type %d)" % (depth, colour))
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(row)
        previous = row
    rgba = bytearray(width * height * 4)
    for y, row in enumerate(rows):
        for x in range(width):
            p = row[x * channels:(x + 1) * channels]
            if channels == 1:
                value = (p[0], p[0], p[0], 255)
            elif channels == 2:
                value = (p[0], p[0], p[0], p[1])
            elif channels == 3:
                value = (p[0], p[1], p[2], 255)
            else:
                value = tuple(p)
            rgba[4 * (y * width + x):4 * (y * width + x) + 4] = bytes(value)
    return Image(width, height, bytes(rgba))


def read_png_file(path):
    with open(path, "rb") as f:
        return read_png(f.read())
