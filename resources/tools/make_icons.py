#!/usr/bin/env python3
"""Writes the program's pictures with nothing but the standard library:

  Orvane.ico      the program and tray icon (16, 32 and 48 px, 32-bit with alpha)
  menuimages.bmp  the menu image strip: 16x16 pictures side by side, 32-bit,
                  alpha in the fourth byte; transparent pixels are all zero, so
                  the data is both straight and premultiplied alpha

    python3 resources/tools/make_icons.py [--preview DIR]

--preview also writes enlarged PNG copies for a look. The output is deterministic.
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)

# ---------------------------------------------------------------- the icon
# Drawn from distance functions in a 16-unit square and supersampled, so every
# size gets smooth edges: a blue speech bubble holding a white pair of quote marks.


def sd_round_rect(x, y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(dx, 0), max(dy, 0))
    return outside + min(max(dx, dy), 0) - r


def sd_triangle(x, y, a, b, c):
    # Exact signed distance to a triangle (negative inside).
    def seg(px, py, ax, ay, bx, by):
        ex, ey = bx - ax, by - ay
        wx, wy = px - ax, py - ay
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        return math.hypot(wx - ex * t, wy - ey * t)
    d = min(seg(x, y, *a, *b), seg(x, y, *b, *c), seg(x, y, *c, *a))
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    inside = (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return -d if inside else d


def sd_bubble(x, y):
    body = sd_round_rect(x, y, 0.8, 1.2, 15.2, 11.8, 3.2)
    tail = sd_triangle(x, y, (3.4, 10.0), (8.2, 10.0), (2.6, 15.2))
    return min(body, tail)


def sd_quote_mark(x, y, cx, cy):
    dot = math.hypot(x - cx, y - cy) - 1.7
    tail = sd_triangle(x, y, (cx - 1.5, cy + 0.2), (cx + 1.55, cy), (cx - 1.3, cy + 3.3))
    return min(dot, tail)


def icon_pixel(x, y, outline):
    """Colour (r, g, b, a) 0..1 of one sample point in the 16-unit square."""
    d = sd_bubble(x, y)
    if d > 0:
        return None
    if d > -outline:
        return (0.07, 0.20, 0.42)
    q = min(sd_quote_mark(x, y, 5.4, 5.0), sd_quote_mark(x, y, 10.4, 5.0))
    if q <= 0:
        return (1.0, 1.0, 1.0)
    t = (y - 1.2) / 14.0          # top-to-bottom gradient
    return (0.25 - 0.12 * t, 0.60 - 0.22 * t, 0.95 - 0.20 * t)


def render_icon(size, grid=5):
    outline = max(0.75, 16.0 / size)   # at least one pixel wide at every size
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(grid):
                for sx in range(grid):
                    x = (px + (sx + 0.5) / grid) * 16.0 / size
                    y = (py + (sy + 0.5) / grid) * 16.0 / size
                    c = icon_pixel(x, y, outline)
                    if c:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits:
                row.append(tuple(int(round(255 * acc[i] / hits)) for i in range(3))
                           + (int(round(255 * hits / (grid * grid))),))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def dib_bytes(pixels, with_mask):
    """BITMAPINFOHEADER + bottom-up BGRA rows (+ the 1-bit AND mask for icons)."""
    h, w = len(pixels), len(pixels[0])
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask = b""
    if with_mask:
        stride = ((w + 31) // 32) * 4
        for row in reversed(pixels):
            bits = bytearray(stride)
            for x, (_, _, _, a) in enumerate(row):
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(bits)
    height = h * 2 if with_mask else h
    header = struct.pack("<IiiHHIIiiII", 40, w, height, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def ico_bytes(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for pixels in images:
        blob = dib_bytes(pixels, True)
        size = len(pixels)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return out + b"".join(blobs)


# ---------------------------------------------------------------- menu images
# 16x16 pixel pictures; the index of each is its place in the strip, which the
# menus use: 0 help, 1 wisdom, 2 copy, 3 paste, 4 search, 5 updates, 6 play,
# 7 open folder, 8 exit, 9 web page, 10 font, 11 preferences, 12 edit,
# 13 rescan, 14 export, 15 book, 16 information.

PALETTE = {
    ".": None,
    "k": (40, 40, 48), "w": (255, 255, 255), "p": (250, 250, 242),
    "b": (36, 104, 204), "B": (128, 176, 240), "y": (236, 184, 20), "Y": (255, 236, 140),
    "g": (36, 150, 60), "G": (130, 210, 130), "r": (204, 40, 40), "R": (244, 140, 128),
    "s": (120, 120, 128), "S": (200, 200, 206), "o": (226, 136, 30), "n": (132, 84, 40),
    "m": (236, 120, 160),
}

MENU_IMAGES = [
    ("help", [
        ".....kkkkkk.....",
        "...kkbbbbbbkk...",
        "..kbbbbbbbbbbk..",
        ".kbbbbwwwwbbbbk.",
        ".kbbbwwbbwwbbbk.",
        "kbbbbbbbbwwbbbbk",
        "kbbbbbbbwwbbbbbk",
        "kbbbbbbwwbbbbbbk",
        "kbbbbbbwwbbbbbbk",
        "kbbbbbbbbbbbbbbk",
        "kbbbbbbwwbbbbbbk",
        ".kbbbbbwwbbbbbk.",
        ".kbbbbbbbbbbbbk.",
        "..kbbbbbbbbbbk..",
        "...kkbbbbbbkk...",
        ".....kkkkkk.....",
    ]),
    ("wisdom", [
        "y......kk......y",
        ".y...kkYYkk...y.",
        "....kYYYYYYk....",
        "...kYYwwYYYYk...",
        "...kYwwYYYYYk...",
        "yy.kYwYYYYYYk.yy",
        "...kYYYYYYYyk...",
        "...kYYYYYYYyk...",
        "....kYYYYYyk....",
        ".....kyyyyk.....",
        ".....kSSSSk.....",
        ".....kssssk.....",
        ".....kSSSSk.....",
        ".....kssssk.....",
        "......kkkk......",
        "................",
    ]),
    ("copy", [
        "kkkkkkkkk.......",
        "kpppppppk.......",
        "kpssssspk.......",
        "kpppppppk.......",
        "kpsssskkkkkkkkk.",
        "kppppppkpppppppk",
        "kpssssskpssssspk",
        "kpppppskpppppppk",
        "kpssssskpssssspk",
        "kpppppskpppppppk",
        "kkkkkkkkpppppppk",
        ".......kpppppppk",
        ".......kpssssspk",
        ".......kpppppppk",
        ".......kkkkkkkkk",
        "................",
    ]),
    ("paste", [
        ".....kkkkkk.....",
        "..kkkkSSSSkkkk..",
        ".knnnkkkkkknnnk.",
        ".knnnnnnnnnnnnk.",
        ".knnkkkkkkkknnk.",
        ".knnkppppppkknk.",
        ".knnkpsssspkpkk.",
        ".knnkpppppppppk.",
        ".knnkpssssssspk.",
        ".knnkpppppppppk.",
        ".knnkpssssssspk.",
        ".knnkpppppppppk.",
        ".knnkpssssssspk.",
        ".knnkpppppppppk.",
        ".kkkkkkkkkkkkkk.",
        "................",
    ]),
    ("search", [
        "....kkkkk.......",
        "..kkBBBBBkk.....",
        ".kBBwwBBBBBk....",
        ".kBwwBBBBBBk....",
        "kBBwBBBBBBBBk...",
        "kBBBBBBBBBBBk...",
        "kBBBBBBBBBBBk...",
        "kBBBBBBBBBBBk...",
        ".kBBBBBBBBBk....",
        ".kBBBBBBBBBk....",
        "..kkBBBBBkkk....",
        "....kkkkk.kskk..",
        "...........kssk.",
        "............kssk",
        ".............ksk",
        "..............k.",
    ]),
    ("updates", [
        ".....kkkkkk.....",
        "...kkggggggkk...",
        "..kggggwwggggk..",
        ".kgggggwwgggggk.",
        ".kgggggwwgggggk.",
        "kggggggwwggggggk",
        "kggggggwwggggggk",
        "kgggwwwwwwwwgggk",
        "kggggwwwwwwggggk",
        "kgggggwwwwgggggk",
        "kggggggwwggggggk",
        ".kggggggggggggk.",
        ".kgwwwwwwwwwwgk.",
        "..kggggggggggk..",
        "...kkggggggkk...",
        ".....kkkkkk.....",
    ]),
    ("play", [
        "................",
        "...kk...........",
        "...kGkk.........",
        "...kGGGkk.......",
        "...kGGGGGkk.....",
        "...kGGGGGGGkk...",
        "...kgGGGGGGGGkk.",
        "...kgggGGGGGGGgk",
        "...kgggggggggggk",
        "...kggggggggkk..",
        "...kggggggkk....",
        "...kggggkk......",
        "...kggkk........",
        "...kkk..........",
        "................",
        "................",
    ]),
    ("open", [
        "................",
        ".kkkkk..........",
        "kYYYYYk.........",
        "kYyyyyykkkkkkk..",
        "kYyyyyyyyyyyyk..",
        "kYyyyyyyyyyyyk..",
        "kYykkkkkkkkkkkkk",
        "kYkYYYYYYYYYYYk.",
        "kYkYyyyyyyyyyyk.",
        "kkYyyyyyyyyyyk..",
        "kkYyyyyyyyyyyk..",
        "kYyyyyyyyyyyk...",
        "kYyyyyyyyyyyk...",
        "kkkkkkkkkkkkk...",
        "................",
        "................",
    ]),
    ("exit", [
        ".....kkkkkk.....",
        "...kkrrrrrrkk...",
        "..krrrrrrrrrrk..",
        ".krrwwrrrrwwrrk.",
        ".krrwwwrrwwwrrk.",
        "krrrrwwwwwwrrrrk",
        "krrrrrwwwwrrrrrk",
        "krrrrrwwwwrrrrrk",
        "krrrrwwwwwwrrrrk",
        "krrrwwwrrwwwrrrk",
        "krrrwwrrrrwwrrrk",
        ".krrrrrrrrrrrrk.",
        ".krrrrrrrrrrrrk.",
        "..krrrrrrrrrrk..",
        "...kkrrrrrrkk...",
        ".....kkkkkk.....",
    ]),
    ("web", [
        ".....kkkkkk.....",
        "...kkBBwwBBkk...",
        "..kBBbwbbwbBBk..",
        ".kBbbwbbbbwbbBk.",
        ".kwwwwwwwwwwwwk.",
        "kBbbwbbbbbbwbbBk",
        "kbbbwbbbbbbwbbbk",
        "kwwwwwwwwwwwwwwk",
        "kbbbwbbbbbbwbbbk",
        "kbbbwbbbbbbwbbbk",
        "kbbbwbbbbbbwbbbk",
        ".kwwwwwwwwwwwwk.",
        ".kbbbwbbbbwbbbk.",
        "..kbbbwbbwbbbk..",
        "...kkbbwwbbkk...",
        ".....kkkkkk.....",
    ]),
    ("font", [
        "................",
        "......kkk.......",
        "......kkk.......",
        ".....kkkkk......",
        ".....kk.kk......",
        "....kkk.kkk.....",
        "....kk...kk.....",
        "...kkk...kkk....",
        "...kkkkkkkkk....",
        "..kkkkkkkkkkk...",
        "..kk.......kk...",
        ".kkk.......kkk..",
        "kkkkk.....kkkkk.",
        "................",
        "rrrrrrrrrrrrrrrr",
        "rrrrrrrrrrrrrrrr",
    ]),
    ("preferences", [
        "......kkkk......",
        "..kk..kSSk..kk..",
        ".kSSkkkSSkkkSSk.",
        ".kSSSSSSSSSSSSk.",
        "..kSSSSSSSSSSk..",
        "..kSSSskkkSSSk..",
        "kkkSSskk.kkSSkkk",
        "kSSSSsk...kSSSSk",
        "kSSSSsk...kSSSSk",
        "kkkSSsskkkssSkkk",
        "..kSSSsssssSSk..",
        "..kSSSSSSSSSSk..",
        ".kSSSSSSSSSSSSk.",
        ".kSSkkkSSkkkSSk.",
        "..kk..kSSk..kk..",
        "......kkkk......",
    ]),
    ("edit", [
        "...........kk...",
        "..........kmmk..",
        ".........kmmmmk.",
        "........kSkmmmk.",
        ".......kyySkmk..",
        "......kyYyySk...",
        ".....kyYyyyk....",
        "....kyYyyyk.....",
        "...kyYyyyk......",
        "..koYyyyk.......",
        "..kooyyk........",
        ".knnook.........",
        ".kknnk..........",
        ".kkkk...........",
        "kkk.............",
        "................",
    ]),
    ("rescan", [
        ".....kkkkk......",
        "...kkbbbbbkk.k..",
        "..kbbkkkkkbbkbk.",
        ".kbbk.....kbbbk.",
        ".kbk.....kbbbbk.",
        "kbbk.....kkkkkk.",
        "kbk.............",
        "kbk.........kkk.",
        "kkk.........kbk.",
        "............kbk.",
        ".kkkkkk.....kbbk",
        ".kbbbbk.....kbk.",
        ".kbbbk.....kbbk.",
        ".kbkbbk...kbbk..",
        "..k.kbbbbbbkk...",
        "......kkkkk.....",
    ]),
    ("export", [
        "kkkkkkkkk.......",
        "kpppppppkk......",
        "kpsssssppk......",
        "kppppppppk......",
        "kpssssspppk.....",
        "kpppppppk.kk....",
        "kpsssssk..kgk...",
        "kpppkkkkkkkggk..",
        "kpssgggggggGggk.",
        "kpppggggggggggk.",
        "kpsskkkkkkkggk..",
        "kppppppppkkgk...",
        "kpsssssspk.kk...",
        "kppppppppk......",
        "kkkkkkkkkk......",
        "................",
    ]),
    ("book", [
        "................",
        "..kkkkkkkkkkkk..",
        ".kbbbbbbbbbbbbk.",
        ".kbBBBBBBBBBbbk.",
        ".kbBwwwwwwwBbbk.",
        ".kbBBBBBBBBBbbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbkkkkkkkkkkkk.",
        ".kbkppppppppppk.",
        "..kkkkkkkkkkkkk.",
        "................",
    ]),
    ("information", [
        ".....kkkkkk.....",
        "...kkbbbbbbkk...",
        "..kbbbbwwbbbbk..",
        ".kbbbbbwwbbbbbk.",
        ".kbbbbbbbbbbbbk.",
        "kbbbbbbbbbbbbbbk",
        "kbbbbbwwwbbbbbbk",
        "kbbbbbbwwbbbbbbk",
        "kbbbbbbwwbbbbbbk",
        "kbbbbbbwwbbbbbbk",
        "kbbbbbbwwbbbbbbk",
        ".kbbbbbwwbbbbbk.",
        ".kbbbbwwwwbbbbk.",
        "..kbbbbbbbbbbk..",
        "...kkbbbbbbkk...",
        ".....kkkkkk.....",
    ]),
]


def menu_strip():
    rows = [[] for _ in range(16)]
    for name, art in MENU_IMAGES:
        if len(art) != 16 or any(len(line) != 16 for line in art):
            raise SystemExit("menu image %r is not 16x16" % name)
        for y, line in enumerate(art):
            for ch in line:
                c = PALETTE[ch]
                rows[y].append((0, 0, 0, 0) if c is None else c + (255,))
    return rows


def bmp_bytes(pixels):
    dib = dib_bytes(pixels, False)
    return struct.pack("<2sIHHI", b"BM", 14 + len(dib), 0, 0, 14 + 40) + dib


# ---------------------------------------------------------------- previews


def png_bytes(pixels, scale, background=(236, 233, 216)):
    raw = b""
    for row in pixels:
        line = b""
        for (r, g, b, a) in row:
            mix = [int((c * a + bg * (255 - a)) / 255) for c, bg in zip((r, g, b), background)]
            line += bytes(mix) * scale
        raw += (b"\0" + line) * scale
    h, w = len(pixels) * scale, len(pixels[0]) * scale

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    icons = [render_icon(s) for s in (16, 32, 48)]
    strip = menu_strip()
    with open(os.path.join(RES, "Orvane.ico"), "wb") as f:
        f.write(ico_bytes(icons))
    with open(os.path.join(RES, "menuimages.bmp"), "wb") as f:
        f.write(bmp_bytes(strip))
    print("Orvane.ico, menuimages.bmp (%d menu images)" % len(MENU_IMAGES))
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        os.makedirs(sys.argv[2], exist_ok=True)
        for icon in icons:
            name = "icon%d.png" % len(icon)
            with open(os.path.join(sys.argv[2], name), "wb") as f:
                f.write(png_bytes(icon, 384 // len(icon)))
        with open(os.path.join(sys.argv[2], "menu.png"), "wb") as f:
            f.write(png_bytes(strip, 6))


if __name__ == "__main__":
    main()
