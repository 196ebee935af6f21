#!/usr/bin/env python3
"""Writes the program's Windows icon, OUTPUT.ico, from the committed PNG
icons (scripts/icons.py makes them): one image for each size Windows shows,
each kept as its PNG, which Windows reads inside an icon since Vista.

Usage: icon.py ICONS_DIR OUTPUT.ico
"""
import struct
import sys
from pathlib import Path

SIZES = (16, 32, 48, 256)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    icons, output = Path(sys.argv[1]), Path(sys.argv[2])
    images = [(icons / f'{size}x{size}' / 'apps' / 'vgademo.png').read_bytes() for size in SIZES]
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b''
    for size, image in zip(SIZES, images):
        # A side of 256 is written as 0: the field is one byte.
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    output.write_bytes(header + entries + b''.join(images))


if __name__ == '__main__':
    main()
