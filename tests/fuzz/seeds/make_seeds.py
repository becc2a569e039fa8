#!/usr/bin/env python3
"""Writes the small BMP and packed-DIB seeds: one sound picture for each
layout the loader reads, a few pixels each so that mutations stay fast. The
JPEG, module, text and script seeds are committed as they are."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def info(width, height, bpp, compression=0, size_image=0, clr_used=0, size=40):
    h = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, compression, size_image, 2835, 2835, clr_used, 0)
    if size > 40:
        h += b"\0" * (size - 40)
        h = struct.pack("<I", size) + h[4:]
    return h


def core(width, height, bpp):
    return struct.pack("<IHHHH", 12, width, height, 1, bpp)


def table(n, quad=True):
    return b"".join(bytes((i * 37 & 255, i * 91 & 255, i * 13 & 255)) + (b"\0" if quad else b"") for i in range(n))


def rows(width, height, bpp):
    stride = ((width * bpp + 31) // 32) * 4
    return b"".join(bytes((x * 29 + y * 7) & 255 for x in range(stride)) for y in range(height))


def save(name, dib, table_bytes_len):
    with open(os.path.join(HERE, "dib", name + ".dib"), "wb") as f:
        f.write(dib)
    with open(os.path.join(HERE, "bmp", name + ".bmp"), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, 14 + table_bytes_len) + dib)


def main():
    w, h = 5, 3
    cases = []
    hd = core(w, h, 1) + table(2, quad=False)
    cases.append(("core_1bit", hd, rows(w, h, 1)))
    hd = info(w, h, 4, clr_used=16) + table(16)
    cases.append(("info_4bit", hd, rows(w, h, 4)))
    hd = info(w, -h, 8, clr_used=256) + table(256)
    cases.append(("info_8bit_top_down", hd, rows(w, h, 8)))
    # The grey ramp a decoded grayscale picture carries.
    ramp = b"".join(bytes((i, i, i, 0)) for i in range(256))
    cases.append(("info_8bit_grey_ramp", info(w, h, 8, clr_used=256) + ramp, rows(w, h, 8)))
    rle8 = bytes([3, 1, 2, 2, 0, 0, 0, 3, 4, 5, 6, 0, 2, 0, 0, 0, 1, 0, 1, 0, 0, 1])
    cases.append(("info_rle8", info(w, h, 8, 1, len(rle8), 8) + table(8), rle8))
    rle4 = bytes([5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 4, 0x77, 0, 1])
    cases.append(("info_rle4", info(w, h, 4, 2, len(rle4), 16) + table(16), rle4))
    cases.append(("info_16bit_565", info(w, h, 16, 3) + struct.pack("<III", 0xF800, 0x07E0, 0x001F), rows(w, h, 16)))
    cases.append(("info_16bit_555", info(w, h, 16), rows(w, h, 16)))
    cases.append(("info_24bit", info(w, h, 24), rows(w, h, 24)))
    cases.append(("info_24bit_641_wide", info(641, 1, 24), rows(641, 1, 24)))
    v5 = info(w, h, 32, 3, size=124)
    v5 = v5[:40] + struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000) + v5[56:]
    cases.append(("v5_32bit_bitfields", v5, rows(w, h, 32)))
    cases.append(("v4_32bit", info(w, h, 32, size=108), rows(w, h, 32)))
    for name, head, bits in cases:
        save(name, head + bits, len(head))


if __name__ == "__main__":
    main()
