#!/usr/bin/env python3
"""Writes the bad-file catalogue: one small file per hostile class, each a
sound file with exactly one thing broken, so that a refusal can only come
from that one fault.

The JPEG cases start from the committed seed pictures of the fuzz corpus; the
CMYK one is committed as it stands. Run from anywhere; the files land beside
this script. The expected results (NAME.expect) are written by hand, not here.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "..", "fuzz", "seeds")


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# --- BMP -------------------------------------------------------------------

def file_header(total, off_bits):
    return b"BM" + struct.pack("<IHHI", total, 0, 0, off_bits)


def info_header(width, height, bpp, compression=0, size_image=0, clr_used=0, size=40):
    h = struct.pack("<IiiHHIIiiII", size, width, height, 1, bpp, compression, size_image, 2835, 2835,
                    clr_used, 0)
    return h


def bmp(info, table, bits, off_bits=None):
    off = 14 + len(info) + len(table) if off_bits is None else off_bits
    body = info + table + bits
    return file_header(14 + len(body), off) + body


def grey_table(n):
    return b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(n))


def rgb24_bits(width, height):
    stride = (width * 3 + 3) & ~3
    row = bytes((x * 40) & 255 for x in range(width * 3)).ljust(stride, b"\0")
    return row * height


def rle8(ops):
    return bytes(ops)


def make_bmp_cases():
    w, h = 4, 2
    good = bmp(info_header(w, h, 24), b"", rgb24_bits(w, h))

    # The header claims to be far larger than the file.
    info = bytearray(info_header(w, h, 24))
    struct.pack_into("<I", info, 0, 0x7FFFFFF0)
    write("bmp_header_size_oversized.bmp", bmp(bytes(info), b"", rgb24_bits(w, h)))

    # width * height * 4 wraps in 32 bits to a small number.
    write("bmp_size_overflow.bmp", bmp(info_header(0x40000001, 0x40000001, 32), b"", b"\xff" * 64))

    # A negative height says top-down, which compressed rows cannot be.
    write("bmp_rle_negative_height.bmp",
          bmp(info_header(w, -h, 8, compression=1, size_image=8, clr_used=2), grey_table(2),
              rle8([4, 1, 0, 0, 4, 0, 0, 1])))

    # More palette entries than four bits can index, and far more than the file holds.
    write("bmp_palette_past_depth.bmp",
          bmp(info_header(w, h, 4, clr_used=0x12341234), grey_table(16), b"\x01\x23\0\0" * h))

    # Pixel bits said to start well past the end of the file.
    write("bmp_offbits_past_end.bmp", bmp(info_header(w, h, 24), b"", rgb24_bits(w, h), off_bits=32886))

    # Bit fields: no blue bits at all (allowed: the picture has no blue), and
    # red overlapping green.
    def bitfields(masks):
        bits = b"\x34\x12" * w
        return bmp(info_header(w, h, 16, compression=3), struct.pack("<III", *masks), bits * h)

    write("bmp_bitfields_zero_mask.bmp", bitfields((0xF800, 0x07E0, 0x0000)))
    write("bmp_bitfields_overlapping.bmp", bitfields((0xFF00, 0x0FF0, 0x001F)))

    # RLE8 runs: one longer than the row, one that goes on past the last row.
    run_row = rle8([10, 1, 0, 0, 4, 1, 0, 1])
    write("bmp_rle_run_past_row.bmp",
          bmp(info_header(w, h, 8, compression=1, size_image=len(run_row), clr_used=2), grey_table(2), run_row))
    past = rle8([4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 0, 0, 2, 0, 5, 4, 1, 0, 1])
    write("bmp_rle_past_picture.bmp",
          bmp(info_header(w, h, 8, compression=1, size_image=len(past), clr_used=2), grey_table(2), past))

    # An 8-bit picture cut at every boundary between its parts: inside the
    # file header, after it, inside the info header, after it, inside the
    # colour table, after it (no pixels at all) and inside the pixel rows.
    pal8 = bmp(info_header(w, h, 8, clr_used=256), grey_table(256), b"\x01\x02\x03\x04" * h)
    for cut in (10, 14, 30, 54, 54 + 512, 54 + 1024, 54 + 1024 + 5):
        write("bmp_truncated_at_%d.bmp" % cut, pal8[:cut])
    return good


# --- PE resource modules ----------------------------------------------------

def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def align4(data):
    return data + b"\0" * (-len(data) % 4)


def dialog(caption, items):
    """A DLGTEMPLATE with DS_SETFONT; items are (class atom, id, x, y, cx, cy, style, title)."""
    style = 0x80C80080 | 0x40
    out = struct.pack("<IIHhhhh", style, 0, len(items), 0, 0, 271, 98)
    out += b"\0\0" + b"\0\0" + utf16z(caption) + struct.pack("<H", 8) + utf16z("MS Sans Serif")
    for atom, ident, x, y, cx, cy, item_style, title in items:
        out = align4(out)
        out += struct.pack("<IIhhhhH", item_style, 0, x, y, cx, cy, ident & 0xFFFF)
        out += struct.pack("<HH", 0xFFFF, atom) + utf16z(title) + b"\0\0"
    return out


def version_block(ms, ls):
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, ms, ls, ms, ls, 0x3F, 0, 4, 2, 0, 0, 0)
    head = align4(struct.pack("<HHH", 0, len(fixed), 0) + utf16z("VS_VERSION_INFO"))
    block = bytearray(head + fixed)
    struct.pack_into("<H", block, 0, len(block))
    return bytes(block)


def logo_dib():
    return info_header(2, 1, 24) + b"\x00\x00\xff\xff\x00\x00\0\0"


def module_resources():
    prompt = dialog("Deutsch 101", [
        (0x80, 1, 64, 79, 50, 14, 0x50010001, "Ja"),
        (0x80, 2, 157, 79, 50, 14, 0x50010000, "Abbrechen"),
        (0x82, -1, 14, 7, 243, 36, 0x5080180E, "IDB_OCULLOGO"),
        (0x82, -1, 14, 53, 243, 8, 0x50020000, "Deutsch Frage"),
    ])
    hint = dialog("Deutsch 103", [
        (0x80, 1, 111, 90, 50, 14, 0x50010001, "OK"),
        (0x82, -1, 7, 49, 257, 29, 0x50020001, "Deutsch Hinweis"),
    ])
    # (type, name, data): named entries sort before numbered ones.
    return [
        (2, "IDB_OCULLOGO", logo_dib()),
        (5, 101, prompt),
        (5, 103, hint),
        (16, 1, version_block(0x00010000, 0)),
    ]


SECTION_RVA = 0x1000
LANGUAGE = 0x0407


def build_tree(resources):
    """A resource tree laid out as directories, name strings, data entries,
    data. Returns the section bytes and the offsets of the parts."""
    types = []
    for rtype, name, data in resources:
        if not types or types[-1][0] != rtype:
            types.append((rtype, []))
        types[-1][1].append((name, data))

    def dir_size(n):
        return 16 + 8 * n

    offsets = {}
    pos = dir_size(len(types))
    for rtype, names in types:
        offsets[("type", rtype)] = pos
        pos += dir_size(len(names))
    for rtype, names in types:
        for name, _ in names:
            offsets[("name", rtype, name)] = pos
            pos += dir_size(1)
    for rtype, names in types:
        for name, _ in names:
            if isinstance(name, str):
                offsets[("string", name)] = pos
                pos += 2 + 2 * len(name)
    pos = (pos + 3) & ~3
    for rtype, names in types:
        for name, _ in names:
            offsets[("entry", rtype, name)] = pos
            pos += 16
    for rtype, names in types:
        for name, data in names:
            offsets[("data", rtype, name)] = pos
            pos = (pos + len(data) + 3) & ~3

    out = bytearray(pos)

    def directory(at, entries):
        named = sum(1 for key, _ in entries if isinstance(key, str))
        struct.pack_into("<IIHHHH", out, at, 0, 0, 0, 0, named, len(entries) - named)
        for i, (key, target) in enumerate(entries):
            name_field = (0x80000000 | offsets[("string", key)]) if isinstance(key, str) else key
            struct.pack_into("<II", out, at + 16 + 8 * i, name_field, target)

    directory(0, [(t, 0x80000000 | offsets[("type", t)]) for t, _ in types])
    for rtype, names in types:
        directory(offsets[("type", rtype)], [(n, 0x80000000 | offsets[("name", rtype, n)]) for n, _ in names])
        for name, data in names:
            directory(offsets[("name", rtype, name)], [(LANGUAGE, offsets[("entry", rtype, name)])])
            if isinstance(name, str):
                s = offsets[("string", name)]
                struct.pack_into("<H", out, s, len(name))
                out[s + 2:s + 2 + 2 * len(name)] = name.encode("utf-16-le")
            struct.pack_into("<IIII", out, offsets[("entry", rtype, name)],
                             SECTION_RVA + offsets[("data", rtype, name)], len(data), 0, 0)
            d = offsets[("data", rtype, name)]
            out[d:d + len(data)] = data
    return out, offsets


def wrap_in_pe(section, section_count=1):
    """A PE32 DLL whose one section, .rsrc, holds the tree."""
    file_align = 0x200
    raw = bytes(section) + b"\0" * (-len(section) % file_align)
    dos = bytearray(64)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, 64)
    coff = struct.pack("<HHIIIHH", 0x14C, section_count, 0, 0, 0, 0xE0, 0x2102)
    size_of_image = SECTION_RVA + ((len(section) + 0xFFF) & ~0xFFF)
    opt = bytearray(0xE0)
    struct.pack_into("<HBBIIIII", opt, 0, 0x10B, 14, 0, 0, len(raw), 0, 0, SECTION_RVA)
    struct.pack_into("<IIIIHHHHHHIIIIHHIIIIII", opt, 24, 0, 0x10000000, 0x1000, file_align, 4, 0, 0, 0, 4, 0, 0,
                     size_of_image, file_align, 0, 2, 0x0140, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    struct.pack_into("<II", opt, 96 + 8 * 2, SECTION_RVA, len(section))
    sec = struct.pack("<8sIIIIIIHHI", b".rsrc", len(section), SECTION_RVA, len(raw), file_align, 0, 0, 0, 0,
                      0x40000040)
    headers = bytes(dos) + b"PE\0\0" + coff + bytes(opt) + sec
    headers += b"\0" * (file_align - len(headers))
    return headers + raw


def make_pe_cases():
    section, off = build_tree(module_resources())
    write("module_sound.dll", wrap_in_pe(section))

    # A section table said to hold far more sections than the file has room for.
    write("module_section_table_past_end.dll", wrap_in_pe(section, section_count=400))

    # The version type's directory entry points back at the root directory.
    looped = bytearray(section)
    version_type = off[("type", 16)]
    struct.pack_into("<I", looped, version_type + 16 + 4, 0x80000000)
    write("module_tree_loop.dll", wrap_in_pe(looped))

    # The version type's directory and the prompt's data lie past the end of
    # the section.
    past = bytearray(section)
    struct.pack_into("<I", past, 16 + 8 * 2 + 4, 0x80000000 | 0x7FFFFFF0)
    entry = off[("entry", 5, 101)]
    struct.pack_into("<I", past, entry, SECTION_RVA + 0x00FFFFF0)
    write("module_offsets_past_end.dll", wrap_in_pe(past))

    # The logo's name string claims 65535 UTF-16 units.
    named = bytearray(section)
    struct.pack_into("<H", named, off[("string", "IDB_OCULLOGO")], 0xFFFF)
    write("module_name_past_end.dll", wrap_in_pe(named))

    # The version block's length runs past the data the entry gives it.
    version = bytearray(section)
    struct.pack_into("<H", version, off[("data", 16, 1)], 0xFFF0)
    write("module_version_length_past_block.dll", wrap_in_pe(version))

    # The fixed file info is said to be longer than the whole block.
    value = bytearray(section)
    struct.pack_into("<H", value, off[("data", 16, 1)] + 2, 0x0400)
    write("module_version_value_past_node.dll", wrap_in_pe(value))


# --- JPEG ---------------------------------------------------------------------

def make_jpeg_cases():
    with open(os.path.join(SEEDS, "jpeg", "colour_64x32.jps"), "rb") as f:
        colour = f.read()
    write("jpeg_not_a_jpeg.jps", b"GIF89a\x01\x00\x01\x00" + b"\0" * 22)
    write("jpeg_empty.jps", b"")
    scan = colour.find(b"\xff\xda")
    write("jpeg_truncated_in_scan.jps", colour[:scan + (len(colour) - scan) // 3])


if __name__ == "__main__":
    make_bmp_cases()
    make_pe_cases()
    make_jpeg_cases()
