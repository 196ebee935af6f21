#!/usr/bin/env python3
"""Packs the program's icons (PNG files, one per size up to 256) into one
Windows .ico: a directory of the sizes, each entry the PNG itself, as Windows
Vista and later read them.

Usage: ico.py OUTPUT.ico ICON.png...
"""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("ico.py: not a PNG")
    return struct.unpack(">II", data[16:24])


def main():
    output, inputs = sys.argv[1], sys.argv[2:]
    images = sorted((png_size(data), data) for data in (open(path, "rb").read() for path in inputs))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, bodies = b"", b""
    for (width, height), data in images:
        if width > 256 or height > 256:
            raise SystemExit("ico.py: an icon is at most 256 pixels across")
        # 256 is written as 0; 32 bits per pixel, no palette.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        bodies += data
    with open(output, "wb") as ico:
        ico.write(header + entries + bodies)


if __name__ == "__main__":
    main()
