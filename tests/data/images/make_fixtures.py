#!/usr/bin/env python3
"""Writes the small image fixtures of this folder (Python standard library only).

Run from this folder: python3 make_fixtures.py. The JPEG fixtures come from
make_jpeg_fixtures.c (libjpeg), see the README of tests/data."""
import struct
import zlib


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_file(width, height, bit_depth, color_type, rows_by_pass, extra_chunks=b"", interlace=0):
    header = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, interlace)
    raw = b"".join(b"\x00" + row for row in rows_by_pass)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra_chunks +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def grey16(x, y):
    """The 16-bit sample at (x, y); (0, 0) holds 6836, which scales to 27."""
    return (6836 + x * 4099 + y * 9001) % 65536


def grey16_png(width, height, interlaced):
    def row(xs, y):
        return b"".join(struct.pack(">H", grey16(x, y)) for x in xs)

    if not interlaced:
        rows = [row(range(width), y) for y in range(height)]
    else:
        rows = []
        for x0, y0, dx, dy in ADAM7:
            xs = list(range(x0, width, dx))
            if xs:
                rows += [row(xs, y) for y in range(y0, height, dy)]
    return png_file(width, height, 16, 0, rows, interlace=1 if interlaced else 0)


def gamma_one_png():
    # 4x2 RGB, 8 bits, with gAMA 1.0 (100000): values must load as stored.
    pixels = [(64, 128, 32), (0, 255, 200), (10, 20, 30), (100, 150, 250)]
    rows = [bytes(c for p in pixels for c in p), bytes(c for p in reversed(pixels) for c in p)]
    return png_file(4, 2, 8, 2, rows, extra_chunks=png_chunk(b"gAMA", struct.pack(">I", 100000)))


def bmp_file(bits, compression, width, height, palette, pixel_bytes):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixel_bytes), 2835, 2835,
                       len(palette), 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + len(info) + len(table)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixel_bytes), 0, 0, offset)
    return header + info + table + pixel_bytes


PALETTE = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]


def two_bit_bmp():
    # 5x2, 2 bits a pixel (4 to a byte, rows padded to 4 bytes). Bottom row: red, green,
    # blue, black, red; top row the same reversed.
    rows = [bytes([0b01101100, 0b01000000, 0, 0]), bytes([0b01001110, 0b01000000, 0, 0])]
    return bmp_file(2, 0, 5, 2, PALETTE, b"".join(rows))


def os2_short_header_bmp():
    # 3x2, 4 bits a pixel, behind the second OS/2 header cut to its first 16 bytes
    # (size, width, height, planes, bits): no compression field, a full 16-entry palette
    # of 4-byte entries. Bottom row: blue, green, red; top row: red, black, blue.
    info = struct.pack("<IiiHH", 16, 3, 2, 1, 4)
    palette = PALETTE + [(255, 255, 255)] * 12
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    pixels = bytes([0x32, 0x10, 0, 0, 0x10, 0x30, 0, 0])
    offset = 14 + len(info) + len(table)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return header + info + table + pixels


def rle8_bmp():
    # 6x3, bottom row first. Row 0: run of 4 red, literal [green, blue]. Row 1: 2 blue,
    # then a delta right 3 and up 1 (row 1's last 4 and row 2's first 5 keep index 0),
    # then 1 green at (5, 2); end of bitmap.
    data = bytes([4, 1, 0, 3, 2, 3, 1, 0, 0, 0,  # literal run of 3 padded to 4 bytes
                  2, 3, 0, 2, 3, 1, 1, 2, 0, 1])
    return bmp_file(8, 1, 6, 3, PALETTE, data)


def rle4_bmp():
    # 5x2. Row 0: 5 pixels alternating red, green (run byte 0x12). Row 1: literal
    # [blue, red, green] (2 bytes, padded to 2), then end of line and end of bitmap.
    data = bytes([5, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 0, 0, 1])
    return bmp_file(4, 2, 5, 2, PALETTE, data)


def dds_header(width, height, pf_flags, fourcc, bits, masks, linear_size):
    DDSD = 0x1 | 0x2 | 0x4 | 0x1000
    pf = struct.pack("<II4sI4I", 32, pf_flags, fourcc, bits, *masks)
    header = struct.pack("<7I", 124, DDSD, height, width, linear_size, 0, 1) + b"\x00" * 44 + pf
    header += struct.pack("<5I", 0x1000, 0, 0, 0, 0)
    return b"DDS " + header


def dxt1_13x7():
    # 4 x 2 blocks. Every block is in the three-colour mode (colour 0 <= colour 1),
    # whose index 3 is transparent black; block 0's first texel uses it.
    blocks = b""
    for i in range(8):
        c0 = 0x001F + i * 0x0800          # blues with rising red
        c1 = 0xF800 | (i * 0x40)          # red with rising green; c0 < c1
        indices = 0x1B1B1B1B if i else 0x1B1B1B1B | 0x3  # texel 0 of block 0 = 3
        blocks += struct.pack("<HHI", c0, c1, indices)
    return dds_header(13, 7, 0x4, b"DXT1", 0, (0, 0, 0, 0), len(blocks)) + blocks


def luminance_alpha_dds():
    # A8L8 2x2 whose writer repeated the luminance mask in green and blue.
    pixels = bytes([10, 255, 20, 128, 30, 0, 40, 64])  # (luminance, alpha) pairs
    return dds_header(2, 2, 0x20000 | 0x1, b"\x00\x00\x00\x00", 16, (0xFF, 0xFF, 0xFF, 0xFF00), 0) + pixels


FIXTURES = {
    "grey16.png": grey16_png(9, 5, False),
    "grey16-interlaced.png": grey16_png(9, 5, True),
    "gamma-one.png": gamma_one_png(),
    "rle8.bmp": rle8_bmp(),
    "rle4.bmp": rle4_bmp(),
    "two-bit.bmp": two_bit_bmp(),
    "os2-short-header.bmp": os2_short_header_bmp(),
    "dxt1-13x7.dds": dxt1_13x7(),
    "luminance-alpha.dds": luminance_alpha_dds(),
}

if __name__ == "__main__":
    for name, content in FIXTURES.items():
        with open(name, "wb") as f:
            f.write(content)
