#!/usr/bin/env python3
"""Renders the program's icons with a vgademo binary: the gallery's still of
effect 9, cropped to the middle square and reduced to each size of the hicolor
theme, as OUTPUT_DIR/NxN/apps/vgademo.png. With --check it renders into a
scratch folder and fails when any file differs from the committed one.

Usage: icons.py VGADEMO_BINARY OUTPUT_DIR [--check]
"""
import os
import tempfile

from gallery import MOMENTS, read_indexed_png, render_or_check, run, write_rgb_png

# Closing squares: a white square in frames of green, still clear at 16 px.
EFFECT = 9
SIZES = (16, 32, 48, 64, 128, 256)


def spans(side, size):
    """For each of size target pixels across side source pixels: the source
    pixels it covers and how much of each, in units of 1/size of a source
    pixel, so that every target pixel's weights add up to side."""
    covered = []
    for target in range(size):
        low, high = target * side, (target + 1) * side
        covered.append([(source, min(high, (source + 1) * size) - max(low, source * size))
                        for source in range(low // size, (high + size - 1) // size)])
    return covered


def reduce(palette, rows, left, top, side, size):
    """The side x side square at (left, top) as size x size RGB rows, each
    pixel the exact area average of the source pixels it covers."""
    covered = spans(side, size)
    across = []
    for y in range(top, top + side):
        colours = [palette[index] for index in rows[y][left:left + side]]
        across.append([[sum(colours[x][channel] * weight for x, weight in span) for channel in range(3)]
                       for span in covered])
    total = side * side
    reduced = []
    for span in covered:
        row = bytearray()
        for x in range(size):
            for channel in range(3):
                row.append((sum(across[y][x][channel] * weight for y, weight in span) + total // 2) // total)
        reduced.append(row)
    return reduced


def render(binary, directory):
    with tempfile.TemporaryDirectory() as scratch:
        still = os.path.join(scratch, 'still.png')
        run(binary, EFFECT, MOMENTS[EFFECT][0], '--screenshot', still)
        width, height, palette, rows = read_indexed_png(still)
    side = min(width, height)
    for size in SIZES:
        folder = os.path.join(directory, f'{size}x{size}', 'apps')
        os.makedirs(folder, exist_ok=True)
        write_rgb_png(os.path.join(folder, 'vgademo.png'), size, size,
                      reduce(palette, rows, (width - side) // 2, (height - side) // 2, side, size))


if __name__ == '__main__':
    render_or_check(render, __doc__, 'bash scripts/gallery.sh')
