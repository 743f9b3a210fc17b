#!/usr/bin/env python3
"""Draws the programs' icon, cmake/windows/collector.ico: a blue rounded
square with a white play mark (a replay) over an archive shelf line, at 16 and
32 pixels, 32-bit colour. Run it again after changing the drawing;
the result is committed, so builds need no Python."""
import pathlib
import struct

BLUE = (0x2b, 0x5c, 0xd6)
WHITE = (0xff, 0xff, 0xff)


def coverage(inside, x, y, samples=4):
    """Share of the pixel (x, y) that `inside` covers, by supersampling."""
    hits = 0
    for i in range(samples):
        for j in range(samples):
            if inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def draw(size):
    s = float(size)
    radius = s * 0.2

    def square(x, y):
        cx = min(max(x, radius), s - radius)
        cy = min(max(y, radius), s - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2

    def play(x, y):
        # Triangle pointing right: left edge at 0.34, tip at 0.74, height 0.44.
        left, tip, top, bottom = 0.34 * s, 0.74 * s, 0.2 * s, 0.64 * s
        if x < left or x > tip:
            return False
        half = (bottom - top) / 2 * (1 - (x - left) / (tip - left))
        middle = (top + bottom) / 2
        return middle - half <= y <= middle + half

    def shelf(x, y):
        return 0.22 * s <= x <= 0.78 * s and 0.74 * s <= y <= 0.82 * s

    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            base = coverage(square, x, y)
            mark = max(coverage(play, x, y), coverage(shelf, x, y))
            colour = tuple(round(b * (1 - mark) + w * mark) for b, w in zip(BLUE, WHITE))
            row.append((*colour, round(255 * base)))
        rows.append(row)
    return rows


def bitmap(size):
    """The icon entry: BITMAPINFOHEADER (double height), BGRA rows bottom up,
    and the AND mask (all zero: the alpha channel decides)."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(draw(size)) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def main():
    sizes = [16, 32]
    images = [bitmap(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b"".join(images)
    target = pathlib.Path(__file__).resolve().parent.parent / "cmake" / "windows" / "collector.ico"
    target.write_bytes(out)
    print(target, len(out), "bytes")


if __name__ == "__main__":
    main()
