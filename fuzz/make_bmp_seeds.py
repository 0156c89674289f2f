#!/usr/bin/env python3
"""Writes a few small valid BMP files as a starting corpus for vz_fuzz_bmp_reader.

Usage: make_bmp_seeds.py FOLDER
"""
import struct
import sys
from pathlib import Path


def bmp(width, height, bits, header_size=40, compression=0, masks=(), palette=(), rows=None):
    stride = (width * bits + 31) // 32 * 4
    count = abs(height)
    if rows is None:
        rows = [bytes((x * 37 + y * 11) & 0xFF for x in range(stride)) for y in range(count)]
    header = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                         stride * count, 2835, 3780, len(palette), 0)
    header += bytes(header_size - 40)
    extra = b""
    if masks:
        packed = b"".join(struct.pack("<I", m) for m in masks)
        if header_size == 40:
            extra = packed
        else:
            header = header[:40] + packed + header[40 + len(packed):]
    table = b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 0)
                     for c in palette)
    offset = 14 + len(header) + len(extra) + len(table)
    pixels = b"".join(r[:stride].ljust(stride, b"\0") for r in rows)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + extra + \
        table + pixels


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    seeds = {
        "1bit.bmp": bmp(9, 3, 1, palette=(0x000000, 0xFFFFFF)),
        "4bit.bmp": bmp(5, 3, 4, palette=tuple(i * 0x111111 for i in range(16))),
        "8bit_short_palette.bmp": bmp(7, 2, 8, header_size=108, palette=(0xFF0000, 0x00FF00)),
        "16bit_555.bmp": bmp(3, 3, 16),
        "16bit_565.bmp": bmp(3, -3, 16, header_size=52, compression=3,
                             masks=(0xF800, 0x07E0, 0x001F)),
        "24bit.bmp": bmp(5, 2, 24),
        "32bit.bmp": bmp(2, 2, 32),
        "32bit_masks_v5.bmp": bmp(2, -2, 32, header_size=124, compression=3,
                                  masks=(0xFF, 0xFF00, 0xFF0000, 0xFF000000)),
    }
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
