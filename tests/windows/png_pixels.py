#!/usr/bin/env python3
"""png_pixels.py FILE: prints "WIDTH HEIGHT WHITE OTHER" for an 8-bit RGB or
RGBA PNG without interlacing: its size, how many pixels are white and how
many are neither white nor black (the window captures' format)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_image import read_png_file  # noqa: E402

try:
    image = read_png_file(sys.argv[1])
except ValueError as error:
    raise SystemExit(f"{sys.argv[1]}: {error}")
white = other = 0
for y in range(image.height):
    for x in range(image.width):
        pixel = image.rgb(x, y)
        if pixel == (255, 255, 255):
            white += 1
        elif pixel != (0, 0, 0):
            other += 1
print(image.width, image.height, white, other)
