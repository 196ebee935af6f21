#!/usr/bin/env python3
"""Renders the gallery with a vgademo binary, headless and reproducibly: a
still and a short looping clip of every effect, and a contact sheet of the
twelve stills. With --check it renders into a scratch folder and fails when
any file differs from the committed one.

Usage: gallery.py VGADEMO_BINARY OUTPUT_DIR [--check]
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

# Per effect: the polls into the effect at which its still is taken, and the
# polls its clip lasts (a few seconds of classic time each).
MOMENTS = {
    1: (3000, 1500),
    2: (250, 40),
    3: (400, 120),
    4: (40000, 4000),
    5: (3000, 1500),
    6: (700, 160),
    7: (800, 300),
    8: (4000, 2000),
    9: (1500, 700),
    10: (1500, 500),
    11: (600, 200),
    12: (2500, 300),
}
SHEET_COLUMNS = 4


def run(binary, effect, polls, output_option, path):
    command = [binary, '--headless', '--start', str(effect), '--max-polls', str(effect - 1 + polls),
               output_option, path]
    subprocess.run(command, check=True)


def read_indexed_png(path):
    """The width, height, palette and rows of an 8-bit indexed PNG."""
    with open(path, 'rb') as file:
        data = file.read()
    position = 8
    palette = []
    compressed = b''
    width = height = 0
    while position < len(data):
        length, kind = struct.unpack('>I4s', data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b'IHDR':
            width, height = struct.unpack('>II', body[:8])
        elif kind == b'PLTE':
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b'IDAT':
            compressed += body
        position += 12 + length
    raw = zlib.decompress(compressed)
    rows = []
    previous = bytearray(width)
    for y in range(height):
        start = y * (width + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + width])
        for x in range(width):
            left = row[x - 1] if x > 0 else 0
            above = previous[x]
            upper_left = previous[x - 1] if x > 0 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + above) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + above) // 2) & 255
            elif kind == 4:
                estimate = left + above - upper_left
                distances = (abs(estimate - left), abs(estimate - above), abs(estimate - upper_left))
                nearest = (left, above, upper_left)[distances.index(min(distances))]
                row[x] = (row[x] + nearest) & 255
        rows.append(row)
        previous = row
    return width, height, palette, rows


def write_rgb_png(path, width, height, rgb_rows):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b''.join(b'\0' + bytes(row) for row in rgb_rows)
    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    with open(path, 'wb') as file:
        file.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) +
                   chunk(b'IEND', b''))


def contact_sheet(stills, path):
    """The stills at half size, each 2x2 block averaged so thin lines stay."""
    tile_width, tile_height = 320, 240
    rows_of_tiles = (len(stills) + SHEET_COLUMNS - 1) // SHEET_COLUMNS
    sheet = [bytearray(SHEET_COLUMNS * tile_width * 3) for _ in range(rows_of_tiles * tile_height)]
    for index, still in enumerate(stills):
        _, _, palette, rows = read_indexed_png(still)
        left = (index % SHEET_COLUMNS) * tile_width
        top = (index // SHEET_COLUMNS) * tile_height
        for y in range(tile_height):
            upper, lower = rows[2 * y], rows[2 * y + 1]
            target = sheet[top + y]
            for x in range(tile_width):
                block = (palette[upper[2 * x]], palette[upper[2 * x + 1]],
                         palette[lower[2 * x]], palette[lower[2 * x + 1]])
                for channel in range(3):
                    target[(left + x) * 3 + channel] = (sum(c[channel] for c in block) + 2) // 4
    write_rgb_png(path, SHEET_COLUMNS * tile_width, rows_of_tiles * tile_height, sheet)


def render(binary, directory):
    stills = []
    for effect, (still_polls, clip_polls) in MOMENTS.items():
        still = os.path.join(directory, f'effect{effect:02d}.png')
        run(binary, effect, still_polls, '--screenshot', still)
        run(binary, effect, clip_polls, '--record', os.path.join(directory, f'effect{effect:02d}.gif'))
        stills.append(still)
    contact_sheet(stills, os.path.join(directory, 'contact_sheet.png'))


def files_under(directory):
    """The paths of every file under directory, relative to it, sorted."""
    return sorted(os.path.relpath(os.path.join(folder, name), directory)
                  for folder, _, names in os.walk(directory) for name in names)


def render_or_check(render, usage, remedy):
    """The command line of a script that renders files with the program:
    BINARY DIRECTORY [--check]. With --check it renders into a scratch folder
    and fails, naming the remedy, when any file differs from DIRECTORY's."""
    if len(sys.argv) < 3:
        sys.exit(usage)
    binary, directory = sys.argv[1], sys.argv[2]
    if '--check' not in sys.argv[3:]:
        os.makedirs(directory, exist_ok=True)
        render(binary, directory)
        return
    with tempfile.TemporaryDirectory() as scratch:
        render(binary, scratch)
        made = files_under(scratch)
        committed = files_under(directory)
        if made != committed:
            sys.exit(f'the program makes {made}, but {directory} holds {committed}')
        for name in made:
            with open(os.path.join(scratch, name), 'rb') as new, open(os.path.join(directory, name), 'rb') as old:
                if new.read() != old.read():
                    sys.exit(f'{name} differs from the one the program makes; run {remedy}')
    print(f'the {len(made)} files in {directory} are the ones the program makes')


if __name__ == '__main__':
    render_or_check(render, __doc__, 'bash scripts/gallery.sh')
