#!/usr/bin/env python3
"""Draws Vantorel's icon sheet and its program icon.

The sheet is 256 x 256 pixels, stored as view/icons.png, an 8-bit RGB PNG
without alpha, so that every pixel loads opaque; the build puts it into Qt's
resource system. The program icon,
shown by the desktop menu and by the window alike, is a set of PNG files in
the hicolor theme's layout under packaging/icons/. The program embeds these
files at build time; the build never runs this script. To change the
artwork, edit this script and regenerate the committed files:

    python3 tools/icons/make_icons.py            # writes view/icons.png and packaging/icons/
    python3 tools/icons/make_icons.py OUT.png    # writes only the sheet, elsewhere
    python3 tools/icons/make_icons.py --preview DIR   # enlarged PNGs to look at

Only the Python 3 standard library is used. All artwork, lettering included,
is drawn here by hand: small pixel fonts and shapes, nothing taken from
elsewhere. Rectangles must stay where view/Icons.cpp's table expects them.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 256
BLACK = (0, 0, 0)

sheet = [[BLACK] * SIZE for _ in range(SIZE)]
# Drawing is confined to the rectangle of the icon being drawn, so that an
# outline or shadow never spills into a neighbour.
clip_box = (0, 0, SIZE, SIZE)


# --- basic painting -------------------------------------------------------


def put(x, y, c):
    cx, cy, cw, ch = clip_box
    if cx <= x < cx + cw and cy <= y < cy + ch:
        sheet[y][x] = tuple(max(0, min(255, int(round(v)))) for v in c)


def get(x, y):
    return sheet[y][x]


def rect(x, y, w, h, c):
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            put(xx, yy, c)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def scale(c, f):
    return tuple(v * f for v in c)


def ramp(stops, t):
    """Colour at t (0..1) along evenly spaced colour stops."""
    t = max(0.0, min(1.0, t))
    n = len(stops) - 1
    i = min(int(t * n), n - 1)
    return mix(stops[i], stops[i + 1], t * n - i)


# --- masks: sets of (x, y) pixels, drawn with a style ---------------------


def mask_from_art(rows, ox=0, oy=0, on="#"):
    m = set()
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in on:
                m.add((ox + x, oy + y))
    return m


def shifted(m, dx, dy):
    return {(x + dx, y + dy) for (x, y) in m}


def grow(m, diagonal=True):
    """The ring of pixels touching the mask from outside."""
    nb = [(-1, 0), (1, 0), (0, -1), (0, 1)]
    if diagonal:
        nb += [(-1, -1), (1, -1), (-1, 1), (1, 1)]
    out = set()
    for x, y in m:
        for dx, dy in nb:
            p = (x + dx, y + dy)
            if p not in m:
                out.add(p)
    return out


def bounds(m):
    xs = [p[0] for p in m]
    ys = [p[1] for p in m]
    return min(xs), min(ys), max(xs), max(ys)


def paint(m, colour_at):
    """colour_at(x, y) gives the colour, or a plain colour for all."""
    for x, y in m:
        put(x, y, colour_at(x, y) if callable(colour_at) else colour_at)


def vgrad(m, stops):
    """Colour function: a vertical ramp over the mask's own height."""
    _, y0, _, y1 = bounds(m)
    span = max(1, y1 - y0)
    return lambda x, y: ramp(stops, (y - y0) / span)


def shape(w, h, inside, ox=0, oy=0):
    """Mask of the pixels whose centres satisfy inside(px, py) in a w x h box."""
    m = set()
    for y in range(h):
        for x in range(w):
            if inside(x + 0.5, y + 0.5):
                m.add((ox + x, oy + y))
    return m


def polygon(points):
    """inside() test for a polygon given as (x, y) corners."""

    def inside(px, py):
        hit = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > py) != (y2 > py):
                if px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                    hit = not hit
        return hit

    return inside


def ellipse(cx, cy, rx, ry):
    return lambda px, py: ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0


def union(*tests):
    return lambda px, py: any(t(px, py) for t in tests)


def minus(a, b):
    return lambda px, py: a(px, py) and not b(px, py)


def box(x0, y0, x1, y1):
    return lambda px, py: x0 <= px < x1 and y0 <= py < y1


def line_mask(x0, y0, x1, y1, width=1.0):
    """Pixels within width/2 of the segment (centre distances)."""
    m = set()
    lo_x, hi_x = int(min(x0, x1) - width) - 1, int(max(x0, x1) + width) + 2
    lo_y, hi_y = int(min(y0, y1) - width) - 1, int(max(y0, y1) + width) + 2
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy
    for y in range(lo_y, hi_y):
        for x in range(lo_x, hi_x):
            px, py = x + 0.5, y + 0.5
            t = 0 if ll == 0 else max(0, min(1, ((px - x0) * dx + (py - y0) * dy) / ll))
            qx, qy = x0 + t * dx, y0 + t * dy
            if (px - qx) ** 2 + (py - qy) ** 2 <= (width / 2) ** 2:
                m.add((x, y))
    return m


def art(rows, ox, oy, palette):
    """Draws character art; '.' and ' ' leave the pixel alone."""
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch not in ". ":
                put(ox + x, oy + y, palette[ch])


def check_art(name, rows, w, h):
    assert len(rows) == h, (name, len(rows))
    for r in rows:
        assert len(r) == w, (name, r)


# --- the game logo: "GIANTS" in a bold block face on a bevelled plate -----

LOGO_FONT = {
    "G": [
        "..######",
        ".#######",
        "###....#",
        "##......",
        "##......",
        "##......",
        "##..####",
        "##..####",
        "##....##",
        "##....##",
        "##....##",
        "###...##",
        ".#######",
        "..######",
    ],
    "I": [
        "######",
        "######",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "######",
        "######",
    ],
    "A": [
        "..####..",
        ".######.",
        "###..###",
        "##....##",
        "##....##",
        "##....##",
        "##....##",
        "########",
        "########",
        "##....##",
        "##....##",
        "##....##",
        "##....##",
        "##....##",
    ],
    "N": [
        "##....##",
        "###...##",
        "####..##",
        "####..##",
        "####..##",
        "##.##.##",
        "##.##.##",
        "##.##.##",
        "##.##.##",
        "##..####",
        "##..####",
        "##..####",
        "##...###",
        "##....##",
    ],
    "T": [
        "########",
        "########",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
    ],
    "S": [
        "..######",
        ".#######",
        "###.....",
        "##......",
        "##......",
        "###.....",
        ".######.",
        "..######",
        ".....###",
        "......##",
        "......##",
        ".....###",
        "#######.",
        "######..",
    ],
}


def word_mask(font, text, ox, oy, gap):
    m = set()
    x = ox
    for ch in text:
        if ch == " ":
            x += gap * 2
            continue
        g = font[ch]
        m |= mask_from_art(g, x, oy)
        x += len(g[0]) + gap
    return m


def word_width(font, text, gap):
    w = 0
    for ch in text:
        w += gap * 2 if ch == " " else len(font[ch][0]) + gap
    return w - gap


def plate(ox, oy, w, h, body, rim, light, dark):
    """A bevelled plate with cut corners filling a w x h box."""
    inside = polygon([(2, 0), (w - 2, 0), (w, 2), (w, h - 2), (w - 2, h), (2, h), (0, h - 2), (0, 2)])
    m = shape(w, h, inside, ox, oy)
    inner = m - grow(set((ox + x, oy + y) for x in range(-1, w + 1) for y in range(-1, h + 1)) - m)
    edge = m - inner
    paint(inner, vgrad(inner, body))
    paint(edge, rim)
    # bevel: lit top-left, shaded bottom-right, just inside the rim
    for x, y in inner:
        if (x, y - 1) in edge or (x - 1, y) in edge:
            put(x, y, light)
        elif (x, y + 1) in edge or (x + 1, y) in edge:
            put(x, y, dark)
    return m


def logo(ox, oy, scheme):
    body, rim, light, dark, letters, outline, emblem = scheme
    plate(ox, oy + 1, 64, 30, body, rim, light, dark)
    gap = 2
    w = word_width(LOGO_FONT, "GIANTS", gap)
    tx = ox + (64 - w) // 2
    ty = oy + 4
    m = word_mask(LOGO_FONT, "GIANTS", tx, ty, gap)
    ring = grow(m)
    paint(shifted(ring | m, 1, 1) - m - ring, scale(outline, 0.6))
    paint(ring, outline)
    paint(m, vgrad(m, letters))
    # emblem under the word: a bar with a diamond in the middle
    cx = ox + 32
    bar = set()
    for x in range(ox + 8, ox + 56):
        bar.add((x, oy + 23))
        bar.add((x, oy + 24))
    dia = shape(13, 9, polygon([(6.5, 0), (13, 4.5), (6.5, 9), (0, 4.5)]), cx - 6, oy + 19)
    tips = shape(4, 4, polygon([(0, 2), (4, 0), (4, 4)]), ox + 4, oy + 22)
    tips |= shape(4, 4, polygon([(0, 0), (4, 2), (0, 4)]), ox + 56, oy + 22)
    em = bar | dia | tips
    paint(grow(em), outline)
    paint(em, vgrad(em, emblem))
    core = shape(5, 5, polygon([(2.5, 0), (5, 2.5), (2.5, 5), (0, 2.5)]), cx - 2, oy + 21)
    paint(core, outline)


GREEN_LOGO = (
    [(70, 170, 60), (30, 120, 30), (12, 70, 14)],
    (4, 30, 6),
    (120, 210, 110),
    (8, 50, 10),
    [(250, 255, 220), (190, 240, 130), (110, 200, 60)],
    (6, 28, 6),
    [(230, 255, 180), (130, 210, 80)],
)
RED_LOGO = (
    [(200, 70, 50), (150, 28, 22), (80, 10, 10)],
    (36, 4, 4),
    (240, 130, 100),
    (60, 6, 6),
    [(255, 250, 220), (255, 210, 140), (240, 150, 70)],
    (40, 4, 4),
    [(255, 230, 160), (240, 150, 70)],
)
GREY_LOGO = (
    [(92, 92, 92), (66, 66, 66), (40, 40, 40)],
    (20, 20, 20),
    (112, 112, 112),
    (30, 30, 30),
    [(170, 170, 170), (140, 140, 140), (110, 110, 110)],
    (18, 18, 18),
    [(150, 150, 150), (105, 105, 105)],
)




# --- the mod manager's logo: "GMM" over a cog wheel -----------------------

GMM_FONT = {
    "G": [
        "..########.",
        ".##########",
        "####.....##",
        "###.......#",
        "###........",
        "###........",
        "###........",
        "###...#####",
        "###...#####",
        "###.....###",
        "###.....###",
        "###.....###",
        "###.....###",
        "####....###",
        ".##########",
        "..#########",
    ],
    "M": [
        "###.......###",
        "####.....####",
        "#####...#####",
        "######.######",
        "###.#####.###",
        "###..###..###",
        "###...#...###",
        "###.......###",
        "###.......###",
        "###.......###",
        "###.......###",
        "###.......###",
        "###.......###",
        "###.......###",
        "###.......###",
        "###.......###",
    ],
}


def gmm_letters(ox, oy, letters, outline):
    gap = 2
    w = word_width(GMM_FONT, "GMM", gap)
    m = word_mask(GMM_FONT, "GMM", ox - w // 2, oy, gap)
    ring = grow(m)
    paint(shifted(ring | m, 1, 1) - m - ring, scale(outline, 0.5))
    paint(ring, outline)
    paint(m, vgrad(m, letters))


def cog(cx, cy, r_out, r_in, r_hole, teeth, stops, rim):
    def inside(px, py):
        dx, dy = px - cx, py - cy
        r = math.hypot(dx, dy)
        if r < r_hole:
            return False
        if r <= r_in:
            return True
        a = (math.atan2(dy, dx) / (2 * math.pi) * teeth) % 1.0
        return r <= r_out and 0.25 <= a < 0.75

    m = shape(SIZE, SIZE, inside)
    paint(m, vgrad(m, stops))
    paint(grow(m) - shape(SIZE, SIZE, lambda px, py: math.hypot(px - cx, py - cy) < r_hole - 1), rim)
    for x, y in list(m):
        if (x - 1, y - 1) not in m:
            put(x, y, mix(get(x, y), (255, 255, 255), 0.35))


def gmm_logo(ox, oy, scheme):
    gear, rim, letters, outline = scheme
    cog(ox + 14.5, oy + 16, 13.6, 10.5, 4.5, 9, gear, rim)
    gmm_letters(ox + 40, oy + 8, letters, outline)


GMM_LIGHT = (
    [(150, 170, 190), (90, 104, 124)],
    (20, 24, 32),
    [(255, 255, 255), (220, 232, 245), (170, 190, 215)],
    (16, 20, 34),
)
GMM_RED = (
    [(170, 50, 40), (100, 20, 16)],
    (34, 4, 4),
    [(255, 235, 215), (255, 150, 110), (220, 60, 40)],
    (40, 4, 4),
)
GMM_GREY = (
    [(84, 84, 84), (52, 52, 52)],
    (18, 18, 18),
    [(160, 160, 160), (128, 128, 128), (100, 100, 100)],
    (16, 16, 16),
)



# --- faces of the three races, 16 x 32, drawn as mirrored halves ----------


def mirrored(half_rows):
    return [r + r[::-1] for r in half_rows]


MECC_FACE = mirrored([
    "........",
    "........",
    ".....kkk",
    "...kkHHH",
    "..kHHHhh",
    ".kHHhhhh",
    ".kHhhhhh",
    ".khhhhhh",
    ".khhhhhh",
    ".kdddddd",
    "ekkkkkkk",
    "ekGGGggg",
    "ekgggggg",
    ".kkkkkkk",
    ".kSsssss",
    ".kSsssss",
    ".kSsssss",
    ".kSssssS",
    ".kSsssss",
    ".kSsmmmm",
    "..kSssss",
    "...kSSss",
    "....kkkk",
    "...kkaSS",
    ".kkaAAaa",
    "kaAAAaaa",
    "kaAkaaaa",
    "kaAakaaa",
    "kaaaakaa",
    "kaaaaakY",
    "kaaaaakY",
    "kaaaaaak",
])
MECC_PALETTE = {
    "k": (16, 18, 24),
    "h": (112, 130, 150),
    "H": (180, 198, 215),
    "d": (62, 74, 92),
    "g": (60, 200, 240),
    "G": (190, 250, 255),
    "e": (230, 60, 40),
    "s": (232, 180, 138),
    "S": (176, 120, 88),
    "m": (120, 50, 40),
    "a": (104, 110, 58),
    "A": (160, 168, 96),
    "Y": (250, 210, 60),
}

REAPER_FACE = mirrored([
    "........",
    ".....rrr",
    "...rrRRR",
    "..rRRRRr",
    ".rRRrrrr",
    ".rRrrrrr",
    ".rrrrrbb",
    "rrrrbBBB",
    "Brrrbbbb",
    "bBrbkkkb",
    "rbbbywyb",
    "rrbbkbbb",
    "rrrbbbbb",
    "rrrbbbbn",
    "rrrnbbbn",
    "rrrnbbbb",
    "rrrrnbbb",
    "rrrrnbpp",
    "rrrrrnbb",
    "rrrrrrnn",
    "rrrrrrrk",
    "rrrrrrnb",
    "rrrrrnbb",
    "rrrrvvnb",
    "rrrvVVvn",
    "rrvVVvvv",
    "rvVVvvvv",
    "rvVvvvvv",
    "vvvvvvvj",
    "vvvvvvjJ",
    "vvvvvvvj",
    "vvvvvvvv",
])
REAPER_PALETTE = {
    "k": (20, 16, 40),
    "r": (150, 24, 56),
    "R": (225, 70, 96),
    "b": (96, 150, 214),
    "B": (160, 205, 245),
    "n": (46, 84, 150),
    "y": (255, 230, 60),
    "w": (255, 255, 255),
    "p": (60, 20, 70),
    "v": (90, 40, 120),
    "V": (150, 90, 180),
    "j": (40, 200, 190),
    "J": (170, 255, 240),
}

KABUTO_FACE = mirrored([
    "o.......",
    "oo......",
    "Oo......",
    "Ooo.....",
    ".Ooo....",
    ".OOokkkk",
    "..OkTTTT",
    "..ktTTtt",
    ".kttTttt",
    ".ktDDDtt",
    "kttteDDt",
    "ktttDttt",
    "ktttttDD",
    "kttttDkk",
    "ktttDttt",
    "ktDDDDDD",
    "kDmwwmww",
    "kDmwmmmw",
    "kDmmmmmm",
    "kDmmmmmm",
    "kDmmwmmm",
    "kDwwwmww",
    "ktDDDDDD",
    ".kDttttt",
    "..kDDDtt",
    "kttkkDDD",
    "tTTttkkk",
    "TTtttttt",
    "Ttttttst",
    "ttttttts",
    "tttttttt",
    "tttttttt",
])
KABUTO_PALETTE = {
    "k": (22, 20, 12),
    "t": (112, 130, 64),
    "T": (170, 186, 100),
    "D": (62, 76, 34),
    "s": (84, 100, 46),
    "o": (240, 230, 190),
    "O": (170, 150, 110),
    "e": (255, 60, 30),
    "w": (250, 250, 232),
    "m": (90, 14, 12),
}


def face(left, rows, palette):
    check_art("face", rows, 16, 32)
    art(rows, left, 32, palette)



# --- game-type marks, 32 x 32, built from outlined shapes -----------------

INK = (14, 12, 10)


def obj(m, fill, outline=INK):
    """An outlined shape; fill is a colour, a colour function or a ramp."""
    paint(grow(m, diagonal=False), outline)
    if isinstance(fill, list):
        fill = vgrad(m, fill)
    paint(m, fill)


def at(ox, oy, test):
    return shape(32, 32, test, ox, oy)


def line_at(ox, oy, x0, y0, x1, y1, width):
    return line_mask(ox + x0, oy + y0, ox + x1, oy + y1, width)


SKIN = [(250, 205, 160), (215, 150, 105)]


def smartie_carrier(ox, oy):
    """A figure holding a smartie up over its head."""
    c = ox + 16
    legs = line_at(ox, oy, 13.5, 25, 11.5, 30, 3) | line_at(ox, oy, 18.5, 25, 20.5, 30, 3)
    obj(legs, [(80, 70, 120), (40, 34, 70)])
    obj(at(ox, oy, box(9.5, 29, 14, 31)) | at(ox, oy, box(18, 29, 22.5, 31)), (60, 40, 24))
    arms = line_at(ox, oy, 11.5, 19.5, 9, 9, 2.4) | line_at(ox, oy, 20.5, 19.5, 23, 9, 2.4)
    obj(arms, SKIN)
    obj(at(ox, oy, polygon([(10.5, 18), (21.5, 18), (21, 26), (11, 26)])), [(90, 160, 255), (30, 80, 200)])
    obj(at(ox, oy, ellipse(16, 14.5, 3.6, 3.6)), SKIN)
    paint(at(ox, oy, box(12.5, 10.5, 19.5, 12.5)), (90, 50, 20))
    put(c - 2, oy + 14, INK)
    put(c + 1, oy + 14, INK)
    put(c - 1, oy + 16, (170, 80, 60))
    put(c, oy + 16, (170, 80, 60))
    # the smartie: a round little fellow with big eyes
    body = at(ox, oy, ellipse(16, 5.5, 6.6, 5.2))
    obj(body, [(255, 245, 170), (250, 210, 80), (235, 170, 50)])
    for ex in (13.5, 18.5):
        obj(at(ox, oy, ellipse(ex, 4.2, 1.9, 2.2)), (255, 255, 255))
        put(ox + int(ex), oy + 4, INK)
    put(c - 1, oy + 8, (110, 40, 10))
    put(c, oy + 8, (110, 40, 10))
    put(c - 2, oy + 7, (110, 40, 10))
    put(c + 1, oy + 7, (110, 40, 10))
    obj(at(ox, oy, ellipse(9, 8, 1.5, 1.5)) | at(ox, oy, ellipse(23, 8, 1.5, 1.5)), SKIN)


WOOD = [(215, 150, 80), (130, 76, 30)]
STEEL = [(235, 240, 245), (150, 160, 172), (90, 98, 110)]


def trowel_and_hammer(ox, oy):
    # trowel: blade to the top left, wooden handle to the bottom right
    blade = at(ox, oy, polygon([(1.5, 1.5), (15, 6.5), (6.5, 15)]))
    obj(blade, [(235, 245, 255), (160, 180, 200), (100, 116, 136)])
    obj(line_at(ox, oy, 10.5, 10.5, 17, 17, 1.6), (120, 128, 140))
    obj(line_at(ox, oy, 17, 17, 28, 28, 3.6), WOOD)
    # hammer: handle from the bottom left, head across its top end
    obj(line_at(ox, oy, 4, 28.5, 22.5, 8.5, 3.2), [(170, 110, 50), (120, 70, 30)])
    d = (18.5 / math.hypot(18.5, 20), -20 / math.hypot(18.5, 20))
    p = (-d[1], d[0])
    cx, cy = 24, 7
    corners = []
    for sp, sd in ((-7, -3), (7, -3), (7, 3), (-7, 3)):
        corners.append((cx + sp * p[0] + sd * d[0], cy + sp * p[1] + sd * d[1]))
    obj(at(ox, oy, polygon(corners)), [(150, 150, 156), (80, 82, 90), (50, 52, 58)])


QUESTION = [
    ".####.",
    "##..##",
    "....##",
    "...##.",
    "..##..",
    "..##..",
    "......",
    "..##..",
    "..##..",
]


def question(ox, oy, zoom, stops):
    m = set()
    for y, row in enumerate(QUESTION):
        for x, ch in enumerate(row):
            if ch == "#":
                for j in range(zoom):
                    for i in range(zoom):
                        m.add((ox + x * zoom + i, oy + y * zoom + j))
    paint(grow(m), INK)
    paint(m, vgrad(m, stops))


def question_marks(ox, oy):
    question(ox + 1, oy + 3, 1, [(160, 255, 255), (20, 170, 220)])
    question(ox + 25, oy + 19, 1, [(255, 180, 255), (220, 40, 160)])
    question(ox + 10, oy + 7, 2, [(255, 255, 200), (255, 220, 40), (230, 130, 0)])


STONE = [(200, 190, 165), (150, 140, 118), (105, 96, 80)]


FIGURE = [
    "..kkkk..",
    ".khhhhk.",
    ".kswswk.",
    ".kssssk.",
    "..kssk..",
    ".kccccck",
    "kcCcccck",
    "kckcccck",
    "kckcccck",
    "kskcccks",
]


def figure(ox, oy, x, y, shirt):
    """A small figure, head top-left corner at (x, y), seen from the waist up."""
    art(FIGURE, ox + x, oy + y, {"k": INK, "h": (90, 50, 20), "s": SKIN[0], "w": (40, 30, 30),
                                 "c": shirt[1], "C": shirt[0]})


def crenellated(ox, oy, x0, y0, x1, y1, merlon=3):
    """A wall from (x0, y0) to (x1, y1) with merlons along its top."""
    tests = [box(x0, y0 + 2, x1, y1)]
    x = x0
    while x < x1:
        tests.append(box(x, y0, min(x + merlon, x1), y0 + 2))
        x += merlon * 2
    return at(ox, oy, union(*tests))


def bricks(m, ox, oy):
    """Mortar lines over a stone mask."""
    for x, y in m:
        ry = y - oy
        rx = x - ox + (3 if (ry // 3) % 2 else 0)
        if ry % 3 == 0 or rx % 6 == 0:
            put(x, y, mix(get(x, y), INK, 0.45))


def walled_base(ox, oy):
    yard = at(ox, oy, box(7, 16, 25, 24))
    paint(yard, (60, 90, 40))
    figure(ox, oy, 7, 10, [(255, 100, 80), (190, 40, 30)])
    figure(ox, oy, 12, 8, [(120, 180, 255), (40, 80, 210)])
    figure(ox, oy, 17, 10, [(150, 240, 120), (50, 160, 50)])
    for tx in (1, 25):
        tower = crenellated(ox, oy, tx, 10, tx + 6, 31, 2)
        obj(tower, STONE)
        bricks(tower, ox, oy)
    front = crenellated(ox, oy, 7, 19, 25, 31, 3)
    obj(front, STONE)
    bricks(front, ox, oy)
    gate = at(ox, oy, union(box(13, 25, 19, 31), ellipse(16, 25, 3, 3)))
    obj(gate, [(70, 44, 24), (40, 24, 12)])


def fiery_shot(ox, oy, x0, y0, x1, y1):
    """A fireball at (x1, y1) with its trail back towards (x0, y0)."""
    steps = 8
    for i in range(steps):
        t = i / (steps - 1)
        x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        r = 0.6 + 1.6 * t
        col = ramp([(140, 20, 0), (230, 80, 0), (255, 160, 20)], t)
        paint(at(ox, oy, ellipse(x, y, r, r)), col)
    paint(grow(at(ox, oy, ellipse(x1, y1, 2.9, 2.9))) , (200, 40, 0))
    paint(at(ox, oy, ellipse(x1, y1, 2.9, 2.9)), (255, 140, 10))
    paint(at(ox, oy, ellipse(x1, y1, 1.8, 1.8)), (255, 230, 90))
    paint(at(ox, oy, ellipse(x1 - 0.4, y1 - 0.4, 0.9, 0.9)), (255, 255, 230))


def party_figure(ox, oy):
    """A figure in rainbow clothes with a party hat, arms up, confetti about."""
    rainbow = [(255, 60, 60), (255, 150, 30), (255, 230, 40), (70, 210, 70), (60, 140, 255), (170, 80, 230)]
    legs = line_at(ox, oy, 14, 22, 11.5, 30, 3.2) | line_at(ox, oy, 18, 22, 20.5, 30, 3.2)
    obj(legs, lambda x, y: (60, 140, 255) if x < ox + 16 else (255, 60, 60))
    arms = line_at(ox, oy, 12, 15, 6.5, 7.5, 2.6) | line_at(ox, oy, 20, 15, 25.5, 7.5, 2.6)
    obj(arms, lambda x, y: (70, 210, 70) if x < ox + 16 else (255, 150, 30))
    obj(at(ox, oy, ellipse(6, 6.5, 1.7, 1.7)) | at(ox, oy, ellipse(26, 6.5, 1.7, 1.7)), SKIN)
    body = at(ox, oy, polygon([(11, 14), (21, 14), (22, 23), (10, 23)]))
    obj(body, lambda x, y: rainbow[(y - oy - 14) * 6 // 9 % 6])
    obj(at(ox, oy, ellipse(16, 10.5, 3.6, 3.6)), SKIN)
    put(ox + 14, oy + 10, INK)
    put(ox + 17, oy + 10, INK)
    for x in (15, 16):
        put(ox + x, oy + 12, (190, 40, 40))
    hat = at(ox, oy, polygon([(12.5, 8), (19.5, 8), (16, 1)]))
    obj(hat, lambda x, y: (255, 60, 200) if (y - oy) % 3 else (255, 240, 80))
    put(ox + 16, oy + 0, (255, 255, 255))
    confetti = [(3, 14, 0), (28, 14, 2), (5, 23, 4), (27, 22, 3), (9, 2, 1), (23, 2, 5), (2, 29, 2), (29, 29, 0)]
    for x, y, k in confetti:
        put(ox + x, oy + y, rainbow[k])
        put(ox + x + 1, oy + y, rainbow[k])


def defended_base(ox, oy):
    for y in range(32):
        for x in range(32):
            put(ox + x, oy + y, get(96 + x, 64 + y))
    fiery_shot(ox, oy, 2, 0, 9, 7)
    fiery_shot(ox, oy, 31, 1, 22, 8)



# --- big blue map numbers --------------------------------------------------

BLUE = [(200, 230, 255), (90, 160, 255), (30, 80, 225), (16, 40, 150)]
NAVY = (6, 12, 60)


def glyph_I(x, y, h, w=12):
    s = (w - 6) // 2
    return union(box(x, y, x + w, y + 4), box(x + s, y, x + s + 6, y + h), box(x, y + h - 4, x + w, y + h))


def glyph_V(x, y, h):
    body = polygon([(x + 1, y), (x + 8, y), (x + 12.5, y + h - 9), (x + 17, y), (x + 24, y),
                    (x + 15.5, y + h), (x + 9.5, y + h)])
    return union(body, box(x - 1, y, x + 10, y + 3), box(x + 15, y, x + 26, y + 3))


def glyph_L(x, y, h):
    return union(box(x, y, x + 10, y + 3), box(x + 2, y, x + 8, y + h), box(x, y + h - 5, x + 14, y + h),
                 box(x + 11, y + h - 9, x + 14, y + h))


def glyph_W(x, y, h):
    k = 26 / 29

    def p(u, v):
        return (x + u * k, y + v)

    body = polygon([p(0, 0), p(6, 0), p(9, h - 10), p(12, 6), p(17, 6), p(20, h - 10), p(23, 0), p(29, 0),
                    p(23, h), p(17.5, h), p(14.5, 12), p(11.5, h), p(6, h)])
    return union(body, box(x - 1, y, x + 7, y + 3), box(x + 19, y, x + 27, y + 3))


def glyph_n(x, y, h):
    arch = union(minus(ellipse(x + 7, y + 7, 7, 7), ellipse(x + 7, y + 7.5, 1.8, 3.5)), box(x, y, x + 5, y + h),
                 box(x + 9, y + 7, x + 14, y + h))
    return minus(arch, box(x + 5, y + 7.5, x + 9, y + h))


def glyph_o(x, y, h):
    return minus(ellipse(x + 7, y + h / 2, 7, h / 2), ellipse(x + 7, y + h / 2, 2.2, h / 2 - 5))


def glyph_e(x, y, h):
    ring = minus(ellipse(x + 7, y + h / 2, 7, h / 2), ellipse(x + 7, y + h / 2, 2.2, h / 2 - 4.5))
    ring = minus(ring, box(x + 9, y + h / 2 + 1, x + 14, y + h - 4.5))
    return union(ring, box(x + 2, y + h / 2 - 2, x + 14, y + h / 2 + 1))


def big_blue(ox, oy, w, tests):
    m = set()
    for t in tests:
        m |= shape(w, 32, t, ox, oy)
    ring = grow(m)
    paint(shifted(ring | m, 1, 1) - m - ring, (4, 8, 36))
    paint(ring, NAVY)
    paint(m, vgrad(m, BLUE))
    for x, y in m:
        if (x, y - 1) not in m or (x - 1, y) not in m:
            put(x, y, mix(get(x, y), (255, 255, 255), 0.5))


NUMBER_TOP, NUMBER_HEIGHT = 3, 25
XH_TOP, XH = 10, 18


def numeral(ox, oy, w, glyphs):
    big_blue(ox, oy, w, [g(x, NUMBER_TOP, NUMBER_HEIGHT, *more) for g, x, *more in glyphs])


def word_none(ox, oy):
    big_blue(ox, oy, 64, [g(x, XH_TOP, XH) for g, x in ((glyph_n, 2), (glyph_o, 18), (glyph_n, 34), (glyph_e, 49))])


# --- team markers, 8 x 8 ---------------------------------------------------

MARKER_LETTERS = {
    "M": ["##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##"],
    "R": ["######.", "##...##", "##...##", "######.", "##.##..", "##..##.", "##...##"],
    "K": ["##...##", "##..##.", "##.##..", "####...", "##.##..", "##..##.", "##...##"],
}


def team_markers():
    for oy in (128, 136):
        for y in range(8):
            for x in range(8):
                put(176 + x, oy + y, (255, 255, 255) if (x // 2 + y // 2) % 2 == 0 else BLACK)
    squares = [(60, 110, 255), (40, 200, 60), (230, 40, 40), (255, 255, 255)]
    for i, c in enumerate(squares):
        ox = 184 + 8 * i
        rect(ox, 128, 8, 8, (200, 200, 200))
        rect(ox + 1, 129 + 6, 7, 1, (110, 110, 110))
        rect(ox + 7, 129, 1, 7, (110, 110, 110))
        rect(ox + 1, 129, 6, 6, BLACK)
        rect(ox + 2, 130, 4, 4, c)
        put(ox + 2, 130, mix(c, (255, 255, 255), 0.5))
    letters = [("M", (80, 140, 255)), ("R", (50, 220, 70)), ("K", (240, 50, 40)), ("K", (255, 255, 255))]
    for i, (ch, c) in enumerate(letters):
        m = mask_from_art(MARKER_LETTERS[ch], 184 + 8 * i, 136)
        paint(shifted(m, 1, 1) - m, scale(c, 0.4))
        paint(m, c)


# --- reason labels: 64 x 8 strips of the red logo with small lettering ------

# Cap height 6, x-height 4; no descenders are needed for these words.
SMALL_FONT = {
    " ": ["..", "..", "..", "..", "..", ".."],
    ".": [".", ".", ".", ".", ".", "#"],
    "A": [".##.", "#..#", "#..#", "####", "#..#", "#..#"],
    "C": [".###", "#...", "#...", "#...", "#...", ".###"],
    "G": [".###", "#...", "#...", "#.##", "#..#", ".###"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#"],
    "O": [".##.", "#..#", "#..#", "#..#", "#..#", ".##."],
    "P": ["###.", "#..#", "#..#", "###.", "#...", "#..."],
    "S": [".###", "#...", ".##.", "...#", "...#", "###."],
    "V": ["#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "a": ["....", "....", ".###", "#..#", "#..#", ".###"],
    "\xe1": ["..#.", ".#..", ".###", "#..#", "#..#", ".###"],
    "b": ["#...", "#...", "###.", "#..#", "#..#", "###."],
    "c": ["...", "...", ".##", "#..", "#..", ".##"],
    "d": ["...#", "...#", ".###", "#..#", "#..#", ".###"],
    "e": ["....", "....", ".##.", "####", "#...", ".###"],
    "\xe9": ["..#.", ".#..", ".##.", "####", "#...", ".###"],
    "f": [".##", "#..", "###", "#..", "#..", "#.."],
    "h": ["#...", "#...", "###.", "#..#", "#..#", "#..#"],
    "i": ["#", ".", "#", "#", "#", "#"],
    "l": ["#", "#", "#", "#", "#", "#"],
    "n": ["....", "....", "###.", "#..#", "#..#", "#..#"],
    "o": ["....", "....", ".##.", "#..#", "#..#", ".##."],
    "\xf6": ["....", "#..#", ".##.", "#..#", "#..#", ".##."],
    "r": ["...", "...", "#.#", "##.", "#..", "#.."],
    "s": ["...", "...", ".##", "##.", "..#", "##."],
    "t": ["...", "#..", "###", "#..", "#..", ".##"],
    "u": ["....", "....", "#..#", "#..#", "#..#", ".###"],
    "\xf9": [".#..", "..#.", "#..#", "#..#", "#..#", ".###"],
    "v": ["...", "...", "#.#", "#.#", "#.#", ".#."],
    "w": [".....", ".....", "#...#", "#.#.#", "#.#.#", ".#.#."],
}

LABELS = {
    0: ["Server full", "Needs addon", "Old version", "Closed"],
    128: ["Server voll", "Addon ben\xf6t.", "Alte Version", "Geschlossen"],
}


# The label for a server of a later version than the player's game, one per
# language (English, French, German, Italian, Spanish), stacked from row 160.
# Each is drawn over the rows of the red logo that the old-version label
# covers, where the list lays it.
NEWER_LABELS = ["Newer version", "Plus r\xe9cente", "Neue Version", "Pi\xf9 recente",
                "M\xe1s reciente"]
NEWER_LABELS_TOP = 160
# The old-version label of the languages whose other labels are lettered in
# English (French, Italian, Spanish), so that both ways read in each
# language; stacked beside the newer ones.
OLDER_LABELS = ["Plus ancienne", "Pi\xf9 vecchia", "Anticuada"]
OLDER_LABELS_LEFT = 64


def small_text_mask(text, ox, oy):
    m = set()
    x = ox
    for ch in text:
        g = SMALL_FONT[ch]
        m |= mask_from_art(g, x, oy)
        x += len(g[0]) + 1
    return m


def small_text_width(text):
    return sum(len(SMALL_FONT[ch][0]) + 1 for ch in text) - 1


def label_strip(left, top, k, text):
    """The red logo's rows 8k..8k+7, dimmed, with text lettered on top."""
    assert small_text_width(text) <= 62, text
    for y in range(8):
        for x in range(64):
            put(left + x, top + y, scale(get(64 + x, 8 * k + y), 0.55))
    w = small_text_width(text)
    m = small_text_mask(text, left + (64 - w) // 2, top + 1)
    paint(grow(m), (24, 0, 0))
    paint(m, (255, 255, 235))


def labels(left):
    """Strip k carries reason k over the logo rows it is laid on."""
    for k, text in enumerate(LABELS[left]):
        label_strip(left, 96 + 8 * k, k, text)


def newer_labels():
    for i, text in enumerate(NEWER_LABELS):
        label_strip(0, NEWER_LABELS_TOP + 8 * i, 2, text)


def older_labels():
    for i, text in enumerate(OLDER_LABELS):
        label_strip(OLDER_LABELS_LEFT, NEWER_LABELS_TOP + 8 * i, 2, text)


def write_png(path, pixels, zoom, alpha=False):
    """pixels: rows of (r, g, b), or (r, g, b, a) with alpha; enlarged zoom times."""
    raw = bytearray()
    for row in pixels:
        line = bytearray()
        for c in row:
            line += bytes(c) * zoom
        for _ in range(zoom):
            raw += b"\0" + line
    h, w = len(pixels) * zoom, len(pixels[0]) * zoom

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def crop(x, y, w, h):
    return [[sheet[yy][xx] for xx in range(x, x + w)] for yy in range(y, y + h)]


def write_previews(folder):
    """The sheet at 3x, and the red logo with each label set laid over it."""
    write_png(os.path.join(folder, "sheet.png"), crop(0, 0, SIZE, NEWER_LABELS_TOP + 8 * len(NEWER_LABELS)), 3)
    grey = (40, 40, 40)
    cells = []
    for left in (0, 128):
        row = []
        for k in range(6):
            pic = crop(64, 0, 64, 32)
            for j in range(4):
                if k == j or k == 4:
                    pic[8 * j : 8 * j + 8] = crop(left, 96 + 8 * j, 64, 8)
            if k == 5:
                pic = crop(64, 0, 64, 32)
            row.append(pic)
        cells.append(row)
    out = []
    for row in cells:
        for y in range(32):
            line = []
            for pic in row:
                line += pic[y] + [grey] * 4
            out.append(line)
        out.append([grey] * len(out[-1]))
    write_png(os.path.join(folder, "labels.png"), out, 5)
    write_band_preview(os.path.join(folder, "bands.png"))


# Every piece of artwork with the rectangle it is confined to.
ARTWORK = [
    ((0, 0, 64, 32), lambda: logo(0, 0, GREEN_LOGO)),
    ((64, 0, 64, 32), lambda: logo(64, 0, RED_LOGO)),
    ((192, 0, 64, 32), lambda: logo(192, 0, GREY_LOGO)),
    ((128, 0, 64, 32), lambda: gmm_logo(128, 0, GMM_LIGHT)),
    ((192, 96, 64, 32), lambda: gmm_logo(192, 96, GMM_RED)),
    ((64, 96, 64, 32), lambda: gmm_logo(64, 96, GMM_GREY)),
    ((112, 128, 64, 32), lambda: gmm_letters(112 + 32, 128 + 8, GMM_LIGHT[2], GMM_LIGHT[3])),
    ((0, 96, 64, 32), lambda: labels(0)),  # after the red logo: the strips copy its rows
    ((128, 96, 64, 32), lambda: labels(128)),
    ((0, NEWER_LABELS_TOP, 64, 8 * len(NEWER_LABELS)), newer_labels),
    ((OLDER_LABELS_LEFT, NEWER_LABELS_TOP, 64, 8 * len(OLDER_LABELS)), older_labels),
    ((0, 32, 16, 32), lambda: face(0, MECC_FACE, MECC_PALETTE)),
    ((16, 32, 16, 32), lambda: face(16, REAPER_FACE, REAPER_PALETTE)),
    ((32, 32, 16, 32), lambda: face(32, KABUTO_FACE, KABUTO_PALETTE)),
    ((0, 64, 32, 32), lambda: smartie_carrier(0, 64)),
    ((32, 64, 32, 32), lambda: trowel_and_hammer(32, 64)),
    ((64, 64, 32, 32), lambda: question_marks(64, 64)),
    ((96, 64, 32, 32), lambda: walled_base(96, 64)),
    ((128, 64, 32, 32), lambda: party_figure(128, 64)),
    ((160, 64, 32, 32), lambda: defended_base(160, 64)),  # after the walled base it copies
    ((64, 32, 48, 32), lambda: numeral(64, 32, 48, [(glyph_I, 18)])),
    ((112, 32, 48, 32), lambda: numeral(112, 32, 48, [(glyph_I, 9), (glyph_I, 26)])),
    ((160, 32, 48, 32), lambda: numeral(160, 32, 48, [(glyph_I, 2, 11), (glyph_I, 18, 11), (glyph_I, 34, 11)])),
    ((208, 32, 48, 32), lambda: numeral(208, 32, 48, [(glyph_V, 2), (glyph_I, 33)])),
    ((0, 128, 48, 32), lambda: numeral(0, 128, 48, [(glyph_L, 1), (glyph_W, 19)])),
    ((48, 128, 64, 32), lambda: word_none(48, 128)),
    ((176, 128, 40, 16), team_markers),
]


def draw_sheet():
    global clip_box
    for area, draw in ARTWORK:
        clip_box = area
        draw()
    clip_box = (0, 0, SIZE, SIZE)


# (Left, Top, Width, Height) of the icons the band preview uses, by index.
PREVIEW_ICONS = {
    0: (0, 0, 64, 32), 1: (64, 0, 64, 32), 2: (128, 0, 64, 32), 3: (192, 0, 64, 32),
    4: (192, 96, 64, 32), 5: (64, 96, 64, 32), 10: (0, 96, 64, 8), 11: (0, 104, 64, 8),
    12: (0, 112, 64, 8), 13: (0, 120, 64, 8), 18: (128, 96, 64, 8), 19: (128, 104, 64, 8),
    20: (128, 112, 64, 8), 21: (128, 120, 64, 8), 30: (0, 32, 16, 32), 31: (16, 32, 16, 32),
    32: (32, 32, 16, 32), 34: (0, 64, 32, 32), 35: (32, 64, 32, 32), 36: (64, 64, 32, 32),
    37: (96, 64, 32, 32), 38: (128, 64, 32, 32), 39: (160, 64, 32, 32), 41: (224, 64, 32, 32),
    42: (64, 32, 48, 32), 43: (112, 32, 48, 32), 44: (160, 32, 48, 32), 45: (0, 128, 48, 32),
    46: (48, 128, 64, 32), 47: (208, 32, 48, 32), 48: (176, 128, 8, 8), 49: (184, 128, 8, 8),
    50: (192, 128, 8, 8), 51: (200, 128, 8, 8), 52: (208, 128, 8, 8), 53: (176, 136, 8, 8),
    54: (184, 136, 8, 8), 55: (192, 136, 8, 8), 56: (200, 136, 8, 8), 57: (208, 136, 8, 8),
}

# Icons of a few made-up server bands, placed as the list lays them out.
PREVIEW_BANDS = [
    [(0, 16, 0), (35, 96, 32), (34, 128, 32), (30, 168, 32), (31, 184, 32), (32, 200, 32), (45, 216, 32),
     (49, 300, 36), (50, 440, 36), (51, 580, 36)],
    [(1, 16, 0), (10, 16, 0), (13, 16, 24), (37, 96, 32), (41, 128, 32), (30, 176, 32), (30, 192, 32),
     (43, 216, 32), (54, 300, 36), (55, 440, 36), (56, 580, 36), (57, 720, 36)],
    [(5, 16, 0), (18, 16, 0), (19, 16, 8), (20, 16, 16), (21, 16, 24), (39, 96, 32), (34, 128, 32),
     (46, 168, 32), (48, 300, 36), (53, 440, 36)],
    [(2, 16, 0), (38, 96, 32), (41, 128, 32), (31, 176, 32), (31, 192, 32), (47, 216, 32)],
    [(4, 16, 0), (11, 16, 8), (12, 16, 16), (36, 96, 32), (41, 128, 32), (42, 168, 32)],
    [(3, 16, 0), (11, 16, 8), (37, 96, 32), (34, 128, 32), (44, 168, 32), (52, 300, 36)],
]


def write_band_preview(path):
    pic = [[BLACK] * 760 for _ in range(80 * len(PREVIEW_BANDS))]
    for b, icons in enumerate(PREVIEW_BANDS):
        for index, x, y in icons:
            left, top, w, h = PREVIEW_ICONS[index]
            for r in range(h):
                pic[80 * b + y + r][x : x + w] = sheet[top + r][left : left + w]
    write_png(path, pic, 2)


# --- the program icon -------------------------------------------------------
#
# A radar screen set in the green logo's plate: the program finds servers by
# their replies. Drawn as shapes in a unit square and sampled 4 x 4 times per
# pixel, so that every size is sharp instead of a scaled copy of one.

PROGRAM_ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
RADAR_CENTRE = (0.5, 0.5)
SWEEP_ANGLE = math.radians(-42)
BLIP = (0.5 + 0.22 * math.cos(math.radians(-68)), 0.5 + 0.22 * math.sin(math.radians(-68)))


def rounded_box_distance(x, y, left, top, right, bottom, radius):
    """Signed distance to a rounded rectangle: negative inside."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
    return outside + min(max(dx, dy), 0.0) - radius


def segment_distance(x, y, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(x - ax - t * vx, y - ay - t * vy)


def over(under, colour, alpha=1.0):
    """colour laid over the RGBA `under` with the given opacity."""
    r, g, b, a = under
    out_a = alpha + a * (1 - alpha)
    if out_a == 0:
        return (0, 0, 0, 0)
    mixed = [(colour[i] * alpha + under[i] * a * (1 - alpha)) / out_a for i in range(3)]
    return (mixed[0], mixed[1], mixed[2], out_a)


def program_icon_sample(x, y):
    """The program icon's colour (r, g, b, alpha 0..1) at a point of the unit square."""
    body, rim, light, dark, letters, outline, emblem = GREEN_LOGO
    px = (0, 0, 0, 0)
    d = rounded_box_distance(x, y, 0.04, 0.04, 0.96, 0.96, 0.17)
    if d > 0:
        return px
    px = over(px, rim)
    if d < -0.035:
        px = over(px, ramp(body, (y - 0.04) / 0.92))
        if d > -0.06:  # bevel: lit top-left, shaded bottom-right
            px = over(px, light if x + y < 1.0 else dark, 0.8)
    cx, cy = RADAR_CENTRE
    r = math.hypot(x - cx, y - cy)
    if r <= 0.37:
        px = over(px, outline)
    if r <= 0.335:
        px = over(px, mix((14, 44, 16), (4, 16, 6), r / 0.335))
        for ring in (0.11, 0.22):
            if abs(r - ring) < 0.014:
                px = over(px, (60, 150, 60))
        # the fading trail behind the sweep, then the sweep itself
        behind = (SWEEP_ANGLE - math.atan2(y - cy, x - cx)) % (2 * math.pi)
        if behind < math.radians(75):
            px = over(px, (120, 220, 100), 0.45 * (1 - behind / math.radians(75)))
        ex, ey = cx + 0.33 * math.cos(SWEEP_ANGLE), cy + 0.33 * math.sin(SWEEP_ANGLE)
        if segment_distance(x, y, cx, cy, ex, ey) < 0.022:
            px = over(px, letters[1])
    b = math.hypot(x - BLIP[0], y - BLIP[1])
    if b < 0.075:
        px = over(px, outline)
    if b < 0.05:
        px = over(px, emblem[0])
    if r > 0.335 and r <= 0.37 and abs(r - 0.3525) < 0.008:
        px = over(px, light, 0.7)
    return px


def program_icon(size, samples=4):
    """Rows of (r, g, b, a) bytes: the program icon at size x size pixels."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = program_icon_sample(
                        (px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = samples * samples
            a = acc[3] / n
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(max(0, min(255, int(round(v / acc[3])))) for v in acc[:3])
                           + (max(0, min(255, int(round(a * 255)))),))
        rows.append(row)
    return rows


def write_program_icons(folder):
    """packaging/icons/hicolor/NxN/apps/vantorel.png for each size."""
    for size in PROGRAM_ICON_SIZES:
        path = os.path.join(folder, "hicolor", f"{size}x{size}", "apps", "vantorel.png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, program_icon(size), 1, alpha=True)


def main():
    draw_sheet()
    args = sys.argv[1:]
    if args[:1] == ["--preview"]:
        write_previews(args[1])
        write_png(os.path.join(args[1], "program-icon.png"), program_icon(64), 4, alpha=True)
        return
    here = os.path.dirname(os.path.abspath(__file__))
    if args:
        write_png(args[0], sheet, 1)
        return
    write_png(os.path.join(here, "..", "..", "view", "icons.png"), sheet, 1)
    write_program_icons(os.path.join(here, "..", "..", "packaging", "icons"))


if __name__ == "__main__":
    main()
