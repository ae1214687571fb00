#!/usr/bin/env python3
"""Writes the game's vector art (SVG) under assets/sprites/.

Run from anywhere:  python3 tools/art/make_sprites.py
The output is deterministic: the same script always writes the same bytes, so the generated files
are committed next to this script and a diff shows exactly what changed.

The window rasterises every file with SDL2_image (nanosvg), so the art keeps to what that renderer
draws: paths, basic shapes, solid fills and strokes, linear and radial gradients, transforms and
opacity. No text, filters, masks, clip paths, <use>, CSS classes or style sheets; gradient
coordinates and stop offsets are written as percentages, because that renderer reads a bare number
there as pixels. tools/art/preview.c rasterises files the same way, to look at them.
"""

import json
import math
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "sprites")

# ---------------------------------------------------------------------------------------------
# Palette: one set of colours for everything.
# ---------------------------------------------------------------------------------------------

# Piece colours in the order of the game's colour numbers: RED 0, GREEN 1, YELLOW 2, BLUE 3.
COLOURS = ["red", "green", "yellow", "blue"]
C = {
    #          main       dark       light      outline
    "red":    ("#E8413C", "#A61F1B", "#FFC9C6", "#6E1210"),
    "green":  ("#2DB04F", "#17752F", "#C4EDCF", "#0E4A1D"),
    "yellow": ("#FFC61A", "#D18F00", "#FFF0B8", "#7A5200"),
    "blue":   ("#2A86E8", "#1553A8", "#C4DEFA", "#0C2F63"),
}
INK = "#1B2440"        # dark ink: outlines, dice pips, icon shadows
NAVY = "#22315C"       # panels
NAVY_DEEP = "#121A33"  # backgrounds
NAVY_LIGHT = "#3A4F8A"
GOLD = "#FFC83D"
GOLD_DARK = "#C7860A"
GOLD_LIGHT = "#FFE9A3"
WHITE = "#FFFFFF"
GREY = "#9AA4B8"
GREY_LIGHT = "#DDE3EE"
SKINS = ["#F6D0B1", "#E9B48A", "#C98B5E", "#9C6440", "#6E4328", "#F2C6A0"]

MANIFEST = []  # (resource path, width, height, use)


def pct(v):
    """Gradient geometry as a percentage: the window's renderer reads bare numbers as pixels."""
    return fmt(v * 100) + "%"


def fmt(v):
    """Short, stable number text."""
    if isinstance(v, int):
        return str(v)
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def write(path, w, h, body, use, vb=None, defs=""):
    """Writes sprites/<path>.svg rasterised at w x h pixels."""
    vb = vb or f"0 0 {w} {h}"
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{vb}">\n'
            + (f"<defs>\n{defs}</defs>\n" if defs else "") + body + "</svg>\n")
    file = os.path.join(OUT, path + ".svg")
    os.makedirs(os.path.dirname(file), exist_ok=True)
    with open(file, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    MANIFEST.append((path, w, h, use))


def lin(id_, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{pct(o)}" stop-color="{c}"'
                + (f' stop-opacity="{fmt(a)}"' if a != 1 else "") + "/>"
                for o, c, a in [(st + (1,))[:3] for st in stops])
    return (f'<linearGradient id="{id_}" x1="{pct(x1)}" y1="{pct(y1)}" x2="{pct(x2)}" y2="{pct(y2)}">'
            f"{s}</linearGradient>\n")


def rad(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join(f'<stop offset="{pct(o)}" stop-color="{c}"'
                + (f' stop-opacity="{fmt(a)}"' if a != 1 else "") + "/>"
                for o, c, a in [(st + (1,))[:3] for st in stops])
    fx = cx if fx is None else fx
    fy = cy if fy is None else fy
    return (f'<radialGradient id="{id_}" cx="{pct(cx)}" cy="{pct(cy)}" r="{pct(r)}" fx="{pct(fx)}" '
            f'fy="{pct(fy)}">{s}</radialGradient>\n')


def star_points(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180 / n)
        r = ro if i % 2 == 0 else ri
        pts.append(f"{fmt(cx + r * math.cos(a))},{fmt(cy + r * math.sin(a))}")
    return " ".join(pts)


def circle(cx, cy, r, fill, extra=""):
    return f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="{fill}"{extra}/>\n'


def rect(x, y, w, h, fill, rx=0, extra=""):
    r = f' rx="{fmt(rx)}"' if rx else ""
    return f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}"{r} fill="{fill}"{extra}/>\n'


# ---------------------------------------------------------------------------------------------
# Board: 15 x 15 squares of 72 px, 1080 x 1080. Red's yard is bottom left, then green (top left),
# yellow (top right) and blue (bottom right): the colour order follows the direction of travel,
# which is clockwise on screen.
# ---------------------------------------------------------------------------------------------

CELL = 72
BOARD = 15 * CELL


def loop_cells():
    """The 52 loop squares as (row, col), index 0 = red's start, in the direction of travel."""
    cells = []
    cells += [(r, 6) for r in range(13, 8, -1)]      # 0-4   up the bottom arm's left column
    cells += [(8, c) for c in range(5, -1, -1)]      # 5-10  left along the left arm's lower row
    cells += [(7, 0)]                                # 11
    cells += [(6, c) for c in range(0, 6)]           # 12-17 (green starts at 13)
    cells += [(r, 6) for r in range(5, -1, -1)]      # 18-23
    cells += [(0, 7)]                                # 24
    cells += [(r, 8) for r in range(0, 6)]           # 25-30 (yellow starts at 26)
    cells += [(6, c) for c in range(9, 15)]          # 31-36
    cells += [(7, 14)]                               # 37
    cells += [(8, c) for c in range(14, 8, -1)]      # 38-43 (blue starts at 39)
    cells += [(r, 8) for r in range(9, 15)]          # 44-49
    cells += [(14, 7), (14, 6)]                      # 50-51
    assert len(cells) == 52 and len(set(cells)) == 52
    return cells


HOME_COLUMNS = {  # five squares each, in the direction of travel, then home
    "red": [(r, 7) for r in range(13, 8, -1)],
    "green": [(7, c) for c in range(1, 6)],
    "yellow": [(r, 7) for r in range(1, 6)],
    "blue": [(7, c) for c in range(13, 8, -1)],
}
START = {"red": 0, "green": 13, "yellow": 26, "blue": 39}
SAFE = [0, 8, 13, 21, 26, 34, 39, 47]
YARD_ORIGIN = {"red": (9, 0), "green": (0, 0), "yellow": (0, 9), "blue": (9, 9)}  # (row, col)
C0, C1 = 6 * CELL, 9 * CELL  # the home square's edges
MID = BOARD / 2
HOME_TRIANGLE = {  # the triangle of each colour in the centre, next to its home column
    "red": [(C0, C1), (C1, C1), (MID, MID)],
    "green": [(C0, C0), (C0, C1), (MID, MID)],
    "yellow": [(C0, C0), (C1, C0), (MID, MID)],
    "blue": [(C1, C0), (C1, C1), (MID, MID)],
}
HANGER_OFFSETS = [(1.75, 1.75), (4.25, 1.75), (1.75, 4.25), (4.25, 4.25)]  # in squares, (x, y)


def cell_centre(rc):
    r, c = rc
    return ((c + 0.5) * CELL, (r + 0.5) * CELL)


def arrow_path(cx, cy, size, angle, fill):
    """A broad arrow pointing along `angle` degrees (0 = right, 90 = down)."""
    s = size / 2
    pts = [(-s, -s * 0.32), (s * 0.1, -s * 0.32), (s * 0.1, -s * 0.8), (s, 0),
           (s * 0.1, s * 0.8), (s * 0.1, s * 0.32), (-s, s * 0.32)]
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)
    p = " ".join(f"{fmt(cx + x * ca - y * sa)},{fmt(cy + x * sa + y * ca)}" for x, y in pts)
    return f'<polygon points="{p}" fill="{fill}"/>\n'


def yard_svg(colour, ox, oy, with_hangers=True):
    """One yard: coloured 6x6 block, white court, four piece rests. Returns (defs, body)."""
    main, dark, light, outline = C[colour]
    y = 6 * CELL
    defs = lin(f"yard-{colour}", [(0, main), (1, dark)])
    body = rect(ox, oy, y, y, f"url(#yard-{colour})")
    body += rect(ox + 3, oy + 3, y - 6, y - 6, "none", 0,
                 f' stroke="{WHITE}" stroke-opacity="0.25" stroke-width="6"')
    m = 0.8 * CELL
    body += rect(ox + m, oy + m, y - 2 * m, y - 2 * m, WHITE, 36,
                 f' stroke="{outline}" stroke-opacity="0.35" stroke-width="4"')
    if with_hangers:
        for hx, hy in HANGER_OFFSETS:
            cx, cy = ox + hx * CELL, oy + hy * CELL
            body += circle(cx, cy, 50, light)
            body += circle(cx, cy, 40, main, f' stroke="{dark}" stroke-width="5"')
            body += circle(cx - 10, cy - 12, 10, WHITE, ' fill-opacity="0.35"')
    return defs, body


def make_board():
    defs = ""
    body = rect(0, 0, BOARD, BOARD, WHITE)
    loop = loop_cells()
    # Track squares: every square of the cross except the centre.
    track = ""
    for r in range(15):
        for c in range(15):
            in_cross = (6 <= r <= 8) != (6 <= c <= 8)
            if in_cross:
                track += rect(c * CELL, r * CELL, CELL, CELL, WHITE, 0,
                              f' stroke="{GREY}" stroke-width="2"')
    body += track
    # Home columns and start squares in their colours.
    for colour in COLOURS:
        main, dark, light, outline = C[colour]
        for rc in HOME_COLUMNS[colour]:
            r, c = rc
            body += rect(c * CELL, r * CELL, CELL, CELL, main, 0, f' stroke="{dark}" stroke-width="2"')
        r, c = loop[START[colour]]
        body += rect(c * CELL, r * CELL, CELL, CELL, main, 0, f' stroke="{dark}" stroke-width="2"')
    # Safe squares: a white star on each start square, a grey one on the square 8 ahead.
    for i in SAFE:
        cx, cy = cell_centre(loop[i])
        on_start = i in START.values()
        fill = WHITE if on_start else GREY_LIGHT
        stroke = INK if not on_start else "none"
        body += (f'<polygon points="{star_points(cx, cy, 27, 11.5)}" fill="{fill}" stroke="{stroke}" '
                 f'stroke-width="3" stroke-linejoin="round"/>\n')
    # Arrows on the square where each colour turns into its home column.
    turn = {"red": (50, -90), "green": (11, 0), "yellow": (24, 90), "blue": (37, 180)}
    for colour, (i, ang) in turn.items():
        cx, cy = cell_centre(loop[i])
        body += arrow_path(cx, cy, 50, ang, C[colour][0])
    # Yards.
    for colour in COLOURS:
        r, c = YARD_ORIGIN[colour]
        d, b = yard_svg(colour, c * CELL, r * CELL)
        defs += d
        body += b
    # Centre: four triangles pointing in.
    for colour in COLOURS:
        pts = " ".join(f"{fmt(x)},{fmt(y)}" for x, y in HOME_TRIANGLE[colour])
        body += f'<polygon points="{pts}" fill="{C[colour][0]}" stroke="{C[colour][1]}" stroke-width="3"/>\n'
    body += circle(MID, MID, 34, WHITE, f' stroke="{INK}" stroke-opacity="0.3" stroke-width="3"')
    body += f'<polygon points="{star_points(MID, MID, 24, 10)}" fill="{GOLD}" stroke="{GOLD_DARK}" stroke-width="2"/>\n'
    # Frame.
    body += rect(3, 3, BOARD - 6, BOARD - 6, "none", 0, f' stroke="{INK}" stroke-width="6"')
    write("Board/board", BOARD, BOARD, body,
          "the whole board (15 x 15 squares of 72 px); square centres in Board/layout.json", defs=defs)
    write_layout(loop)


def write_layout(loop):
    anchors = [cell_centre(rc) for rc in loop]
    home_centre = {}
    for colour in COLOURS:
        xs = [p[0] for p in HOME_TRIANGLE[colour]]
        ys = [p[1] for p in HOME_TRIANGLE[colour]]
        home_centre[colour] = (sum(xs) / 3, sum(ys) / 3)
    for colour in ["red", "yellow", "blue", "green"]:  # the anchor list's order of home columns
        anchors += [cell_centre(rc) for rc in HOME_COLUMNS[colour]]
        anchors.append(home_centre[colour])
    hangers = {}
    for colour in COLOURS:
        r, c = YARD_ORIGIN[colour]
        hangers[colour] = [[(c + hx) * CELL, (r + hy) * CELL] for hx, hy in HANGER_OFFSETS]
    layout = {
        "about": "Board/board in its own pixels (origin top left, y down, 1080 x 1080, square 72). "
                 "squares[i] is the centre of square anchor i: 0-51 the loop in the direction of "
                 "travel (starts: red 0, green 13, yellow 26, blue 39), 52-57 red's home column and "
                 "home, 58-63 yellow's, 64-69 blue's, 70-75 green's. yards give the four piece rests "
                 "of each colour; safe lists the star squares.",
        "size": BOARD,
        "square": CELL,
        "squares": [[round(x, 1), round(y, 1)] for x, y in anchors],
        "yards": hangers,
        "yardBoxes": {c: [YARD_ORIGIN[c][1] * CELL, YARD_ORIGIN[c][0] * CELL, 6 * CELL, 6 * CELL]
                      for c in COLOURS},
        "safe": SAFE,
    }
    with open(os.path.join(OUT, "Board", "layout.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump(layout, f, indent=1)
        f.write("\n")


def make_board_parts():
    y = 6 * CELL
    for colour in COLOURS:
        d, b = yard_svg(colour, 0, 0)
        write(f"Board/yard-{colour}", y, y, b, f"{colour} yard with its four piece rests (432 px, the board's corner)", defs=d)
        d, b = yard_svg(colour, 0, 0, with_hangers=False)
        write(f"Board/corner-{colour}", y, y, b, f"{colour} corner without the rests (a base to lay rests on)", defs=d)
        main, dark, light, outline = C[colour]
        defs = lin("box", [(0, main), (1, dark)])
        body = rect(4, 4, 248, 248, "url(#box)", 40, f' stroke="{WHITE}" stroke-width="8"')
        body += rect(24, 20, 208, 60, WHITE, 30, ' fill-opacity="0.18"')
        write(f"Board/box-{colour}", 256, 256, body, f"{colour} colour box of a seat (blinks on its turn)", defs=defs)
    body = ""
    for colour in COLOURS:
        pts = " ".join(f"{fmt(x - C0)},{fmt(yy - C0)}" for x, yy in HOME_TRIANGLE[colour])
        body += f'<polygon points="{pts}" fill="{C[colour][0]}" stroke="{C[colour][1]}" stroke-width="3"/>\n'
    write("Board/home", 3 * CELL, 3 * CELL, body, "the centre: four home triangles (216 px)")
    body = f'<polygon points="{star_points(36, 37, 30, 13)}" fill="{GREY_LIGHT}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n'
    write("Board/star", CELL, CELL, body, "safe-square star (72 px)")
    for colour in COLOURS:
        body = arrow_path(36, 36, 56, 0, C[colour][0])
        write(f"Board/arrow-{colour}", CELL, CELL, body, f"{colour} arrow into the home column, pointing right")


# ---------------------------------------------------------------------------------------------
# Pieces.
# ---------------------------------------------------------------------------------------------

PIN_SHAPE = ("M50 90 C44 78 22 62 22 38 A28 28 0 0 1 78 38 C78 62 56 78 50 90 Z")


def emblem(colour, cx, cy, r):
    """The colour's own mark, so that owners are told apart without colour vision: red a ring, green a
    square, yellow a triangle, blue a star."""
    ink = C[colour][3]
    if colour == "red":
        return circle(cx, cy, r * 0.62, "none", f' stroke="{ink}" stroke-width="{fmt(r * 0.34)}"')
    if colour == "green":
        a = r * 0.72
        return rect(cx - a, cy - a, 2 * a, 2 * a, ink, r * 0.12)
    if colour == "yellow":
        pts = [(cx, cy - r * 0.95), (cx + r * 0.9, cy + r * 0.62), (cx - r * 0.9, cy + r * 0.62)]
        return (f'<polygon points="{" ".join(f"{fmt(x)},{fmt(y)}" for x, y in pts)}" fill="{ink}" '
                f'stroke="{ink}" stroke-width="{fmt(r * 0.12)}" stroke-linejoin="round"/>\n')
    return f'<polygon points="{star_points(cx, cy + r * 0.08, r * 1.02, r * 0.45)}" fill="{ink}"/>\n'


def pin_body(colour, gid):
    main, dark, light, outline = C[colour]
    defs = rad(gid, [(0, light), (0.45, main), (1, dark)], cx=0.4, cy=0.3, r=0.75)
    body = f'<ellipse cx="50" cy="91" rx="20" ry="6" fill="{INK}" fill-opacity="0.35"/>\n'
    body += f'<path d="{PIN_SHAPE}" fill="url(#{gid})" stroke="{outline}" stroke-width="4" stroke-linejoin="round"/>\n'
    body += circle(50, 38, 16, WHITE, f' stroke="{outline}" stroke-width="3"')
    body += emblem(colour, 50, 38, 10)
    body += f'<ellipse cx="37" cy="24" rx="7" ry="4.5" fill="{WHITE}" fill-opacity="0.55" transform="rotate(-35 37 24)"/>\n'
    return defs, body


def make_pins():
    for colour in COLOURS:
        d, b = pin_body(colour, "pin")
        write(f"Pins/{colour}", 128, 128, b, f"{colour} piece (tip at the bottom centre)", vb="0 0 100 100", defs=d)
        d, b = pin_body(colour, "pin")
        d += rad("glow", [(0, GOLD_LIGHT, 0.95), (0.55, GOLD, 0.6), (1, GOLD, 0)])
        glow = circle(50, 48, 48, "url(#glow)")
        write(f"Pins/{colour}-selected", 128, 128, glow + b,
              f"{colour} piece with a gold glow: a piece that may be chosen", vb="0 0 100 100", defs=d)
    # The ring under a selectable piece; dashed so that its turning shows.
    body = circle(50, 50, 40, "none", f' stroke="{INK}" stroke-opacity="0.35" stroke-width="12"')
    body += circle(50, 50, 40, "none", f' stroke="{GOLD}" stroke-width="8" stroke-dasharray="17.4 14"')
    body += circle(50, 50, 46, "none", f' stroke="{WHITE}" stroke-width="2.5" stroke-opacity="0.9"')
    body += circle(50, 50, 34, "none", f' stroke="{WHITE}" stroke-width="2.5" stroke-opacity="0.9"')
    write("Pins/ring", 128, 128, body, "ring under a selectable piece, spun while it may be chosen", vb="0 0 100 100")
    defs = rad("g", [(0, WHITE, 0), (0.6, WHITE, 0), (0.78, WHITE, 0.9), (1, WHITE, 0)])
    write("Pins/glow", 128, 128, circle(50, 50, 50, "url(#g)"),
          "white halo ring (tint it) to lay under a piece", vb="0 0 100 100", defs=defs)
    # Seat pictures: the colour's piece on a round badge.
    for colour in COLOURS:
        main, dark, light, outline = C[colour]
        defs = rad("bg", [(0, WHITE), (1, light)], cy=0.35, r=0.7)
        d, b = pin_body(colour, "pin")
        body = circle(50, 50, 46, "url(#bg)", f' stroke="{main}" stroke-width="6"')
        body += f'<g transform="translate(14 10) scale(0.72)">\n{b}</g>\n'
        write(f"Players/{colour}", 256, 256, body, f"{colour} player picture of a seat", vb="0 0 100 100", defs=defs + d)


# ---------------------------------------------------------------------------------------------
# Dice.
# ---------------------------------------------------------------------------------------------

PIPS = {
    1: [(50, 50)],
    2: [(30, 30), (70, 70)],
    3: [(28, 28), (50, 50), (72, 72)],
    4: [(30, 30), (70, 30), (30, 70), (70, 70)],
    5: [(28, 28), (72, 28), (50, 50), (28, 72), (72, 72)],
    6: [(30, 26), (70, 26), (30, 50), (70, 50), (30, 74), (70, 74)],
}


def die(face, transform=""):
    t = f' transform="{transform}"' if transform else ""
    body = f"<g{t}>\n"
    body += rect(6, 9, 88, 88, INK, 18, ' fill-opacity="0.35"')
    body += rect(4, 4, 92, 92, "url(#face)", 18, f' stroke="{INK}" stroke-width="3"')
    for x, y in PIPS[face]:
        r = 10 if face == 1 else 8.2
        fill = C["red"][0] if face == 1 else INK
        body += circle(x, y, r, fill)
        body += circle(x - r * 0.3, y - r * 0.3, r * 0.3, WHITE, ' fill-opacity="0.35"')
    body += "</g>\n"
    return body


def make_dice():
    defs = lin("face", [(0, WHITE), (1, "#D9DEE8")])
    for face in range(1, 7):
        write(f"Dice/{face}", 192, 192, die(face), f"dice face {face}", vb="0 0 100 100", defs=defs)
    motion = ""
    for i, (r, a0, a1) in enumerate([(47, 200, 250), (47, 20, 70), (44, 290, 330), (44, 110, 150)]):
        x0, y0 = 50 + r * math.cos(math.radians(a0)), 50 + r * math.sin(math.radians(a0))
        x1, y1 = 50 + r * math.cos(math.radians(a1)), 50 + r * math.sin(math.radians(a1))
        motion += (f'<path d="M{fmt(x0)} {fmt(y0)} A{r} {r} 0 0 1 {fmt(x1)} {fmt(y1)}" fill="none" '
                   f'stroke="{WHITE}" stroke-width="4" stroke-linecap="round" stroke-opacity="0.85"/>\n')
    body = motion + die(5, "translate(50 50) rotate(-22) scale(0.72) translate(-50 -50)")
    write("Dice/roll", 192, 192, body, "rolling dice (turn it or cycle the frames roll-1..roll-4)",
          vb="0 0 100 100", defs=defs)
    # Before a roll: the dice with a gold star instead of pips, so no number from the last turn shows.
    ready = rect(6, 9, 88, 88, INK, 18, ' fill-opacity="0.35"')
    ready += rect(4, 4, 92, 92, "url(#face)", 18, f' stroke="{INK}" stroke-width="3"')
    ready += f'<polygon points="{star_points(50, 52, 26, 11)}" fill="{GOLD}" stroke="{GOLD_DARK}" stroke-width="3" stroke-linejoin="round"/>\n'
    write("Dice/ready", 192, 192, ready, "dice before a roll (no number)", vb="0 0 100 100", defs=defs)
    for i, (face, ang) in enumerate([(3, 0), (6, 22.5), (2, 45), (4, 67.5)], start=1):
        body = motion + die(face, f"translate(50 50) rotate({fmt(ang)}) scale(0.72) translate(-50 -50)")
        write(f"Dice/roll-{i}", 192, 192, body, f"rolling dice, frame {i} of 4", vb="0 0 100 100", defs=defs)


# ---------------------------------------------------------------------------------------------
# Turn ring, avatars and emoji.
# ---------------------------------------------------------------------------------------------

def make_ring():
    ring = "M50 2 A48 48 0 0 1 50 98 A48 48 0 0 1 50 2 Z M50 11 A39 39 0 0 0 50 89 A39 39 0 0 0 50 11 Z"
    write("Ui/ring", 256, 256, f'<path d="{ring}" fill="{WHITE}" fill-rule="evenodd"/>\n',
          "turn ring: white annulus, tint it and draw it with a radial fill from the top", vb="0 0 100 100")
    write("Ui/ring-track", 256, 256,
          f'<path d="{ring}" fill="{INK}" fill-opacity="0.45" fill-rule="evenodd"/>\n',
          "dark track behind the turn ring", vb="0 0 100 100")


def silhouette(fill, opacity=1.0):
    o = f' fill-opacity="{fmt(opacity)}"' if opacity != 1 else ""
    return (circle(50, 40, 17, fill, o)
            + f'<path d="M18 86 C20 66 34 60 50 60 C66 60 80 66 82 86 A46 46 0 0 1 18 86 Z" fill="{fill}"{o}/>\n')


AVATARS = [  # background, skin, hair colour, hair style, extra
    ("#2A86E8", 0, "#3B2414", "short", ""),
    ("#E8413C", 1, "#1A1A1A", "long", ""),
    ("#2DB04F", 2, "#1A1A1A", "spiky", ""),
    ("#FFC61A", 0, "#D9A441", "bun", ""),
    ("#8E44AD", 3, "#1A1A1A", "short", "beard"),
    ("#FF8A00", 1, "#7A3B12", "long", "glasses"),
    ("#16A5A5", 4, "#1A1A1A", "bald", "beard"),
    ("#E8417F", 5, "#B5471D", "bun", "glasses"),
    ("#3A4F8A", 2, "#1A1A1A", "cap", ""),
    ("#6BBF3B", 3, "#4A2A12", "spiky", "glasses"),
    ("#C0392B", 4, "#1A1A1A", "long", ""),
    ("#1ABC9C", 0, "#E0C070", "cap", "beard"),
]


def avatar(bg, skin, hair, style, extra):
    defs = rad("bg", [(0, WHITE, 0.35), (1, WHITE, 0)], cy=0.3, r=0.6)
    b = circle(50, 50, 49, bg) + circle(50, 50, 49, "url(#bg)")
    # shoulders (shirt a darker tone of the background)
    b += f'<path d="M16 88 C18 70 32 64 50 64 C68 64 82 70 84 88 A48 48 0 0 1 16 88 Z" fill="{INK}" fill-opacity="0.55"/>\n'
    b += f'<path d="M42 60 H58 V68 C58 72 42 72 42 68 Z" fill="{skin}"/>\n'
    if style == "long":
        b += f'<path d="M27 44 C25 22 75 22 73 44 L76 72 C66 76 34 76 24 72 Z" fill="{hair}"/>\n'
    if style == "bun":
        b += circle(50, 16, 9, hair)
    b += f'<ellipse cx="50" cy="44" rx="19" ry="22" fill="{skin}"/>\n'
    b += circle(31, 46, 4.5, skin) + circle(69, 46, 4.5, skin)
    if style == "short":
        b += f'<path d="M30 44 C26 12 74 12 70 44 C66 32 52 30 34 36 Z" fill="{hair}"/>\n'
    elif style == "long":
        b += f'<path d="M30 46 C26 12 74 12 70 46 C62 34 42 30 30 46 Z" fill="{hair}"/>\n'
    elif style == "spiky":
        b += f'<path d="M30 42 L29 28 L36 31 L38 20 L45 28 L50 17 L55 28 L62 20 L64 31 L71 28 L70 42 C62 33 38 33 30 42 Z" fill="{hair}"/>\n'
    elif style == "bun":
        b += f'<path d="M30 44 C26 12 74 12 70 44 C60 31 40 31 30 44 Z" fill="{hair}"/>\n'
    elif style == "cap":
        b += f'<path d="M30 38 C30 20 70 20 70 38 Z" fill="{C["red"][0]}"/>\n'
        b += f'<path d="M48 37 H82 C82 42 60 43 48 41 Z" fill="{C["red"][1]}"/>\n'
    # face
    b += circle(42.5, 45, 2.6, INK) + circle(57.5, 45, 2.6, INK)
    b += f'<path d="M43 55 Q50 61 57 55" fill="none" stroke="{INK}" stroke-width="2.4" stroke-linecap="round"/>\n'
    b += circle(38, 52, 3, "#FF7A7A", ' fill-opacity="0.35"') + circle(62, 52, 3, "#FF7A7A", ' fill-opacity="0.35"')
    if "beard" in extra:
        b += f'<path d="M32 48 C33 70 67 70 68 48 C66 60 60 64 50 64 C40 64 34 60 32 48 Z M43 57 Q50 54 57 57 Q50 60 43 57 Z" fill="{hair}" fill-rule="evenodd"/>\n'
    if "glasses" in extra:
        g = f' fill="none" stroke="{INK}" stroke-width="2"'
        b += f'<circle cx="42.5" cy="45" r="6"{g}/>\n<circle cx="57.5" cy="45" r="6"{g}/>\n'
        b += f'<path d="M48.5 45 H51.5 M36.5 44 L31 42 M63.5 44 L69 42"{g}/>\n'
    b += circle(50, 50, 48, "none", f' stroke="{WHITE}" stroke-width="3"')
    return defs, b


def make_avatars():
    for i, (bg, skin, hair, style, extra) in enumerate(AVATARS, start=1):
        d, b = avatar(bg, SKINS[skin], hair, style, extra)
        write(f"Avtar/{i}", 256, 256, b, f"built-in avatar {i}", vb="0 0 100 100", defs=d)
    defs = lin("bg", [(0, "#C9D2E3"), (1, "#8E9AB3")])
    body = circle(50, 50, 49, "url(#bg)") + silhouette(WHITE, 0.95)
    body += circle(50, 50, 48, "none", f' stroke="{WHITE}" stroke-width="3"')
    write("Avtar/default-user", 256, 256, body, "picture of a guest or a user without one", vb="0 0 100 100", defs=defs)
    defs = rad("bg", [(0, NAVY_LIGHT), (1, NAVY_DEEP)], cy=0.4)
    body = circle(50, 50, 49, "url(#bg)") + silhouette(WHITE, 0.28)
    body += circle(50, 50, 46, "none", f' stroke="{GOLD}" stroke-width="3" stroke-dasharray="9 6"')
    write("Avtar/Ellipse 23", 256, 256, body, "empty seat while a table is searching for players", vb="0 0 100 100", defs=defs)
    defs = lin("bg", [(0, "#7B4DFF"), (1, "#3A1FA8")])
    body = circle(50, 50, 49, "url(#bg)")
    body += f'<g transform="translate(2 8) scale(0.6)">\n{silhouette(C["yellow"][0])}</g>\n'
    body += f'<g transform="translate(38 8) scale(0.6)">\n{silhouette(C["green"][0])}</g>\n'
    body += f'<g transform="translate(12.5 16) scale(0.75)">\n{silhouette(WHITE)}</g>\n'
    body += circle(50, 50, 48, "none", f' stroke="{WHITE}" stroke-width="3"')
    write("Avtar/play-with-friend", 256, 256, body, "private table (play with friends) picture", vb="0 0 100 100", defs=defs)


def eyes_open(dx=0):
    return (f'<ellipse cx="{36 + dx}" cy="40" rx="6" ry="8" fill="{INK}"/>\n'
            f'<ellipse cx="{64 + dx}" cy="40" rx="6" ry="8" fill="{INK}"/>\n'
            + circle(38 + dx, 37, 2.2, WHITE) + circle(66 + dx, 37, 2.2, WHITE))


def arc_eye(cx, cy, up=True):
    d = f"M{cx - 8} {cy} Q{cx} {cy - 9 if up else cy + 9} {cx + 8} {cy}"
    return f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="4.5" stroke-linecap="round"/>\n'


def heart(cx, cy, s, fill):
    return (f'<path d="M{cx} {cy + 9 * s} C{cx - 14 * s} {cy} {cx - 11 * s} {cy - 10 * s} {cx} {cy - 4 * s} '
            f'C{cx + 11 * s} {cy - 10 * s} {cx + 14 * s} {cy} {cx} {cy + 9 * s} Z" fill="{fill}"/>\n')


def make_emoji():
    MOUTH = f' fill="none" stroke="{INK}" stroke-width="4.5" stroke-linecap="round"'
    faces = {
        "smile": eyes_open() + f'<path d="M30 60 Q50 78 70 60"{MOUTH}/>\n',
        "laugh": arc_eye(36, 42) + arc_eye(64, 42)
                 + f'<path d="M26 56 H74 C72 86 28 86 26 56 Z" fill="{INK}"/>\n'
                 + f'<path d="M36 72 C44 64 56 64 64 72 C58 78 42 78 36 72 Z" fill="#FF6B6B"/>\n'
                 + f'<path d="M12 34 C10 44 16 50 20 46 Z" fill="#5BC0FF"/>\n<path d="M88 34 C90 44 84 50 80 46 Z" fill="#5BC0FF"/>\n',
        "love": heart(35, 40, 1.1, C["red"][0]) + heart(65, 40, 1.1, C["red"][0])
                + f'<path d="M32 62 Q50 78 68 62"{MOUTH}/>\n',
        "cool": f'<path d="M18 34 H82 V40 C80 54 60 54 58 40 H42 C40 54 20 54 18 40 Z" fill="{INK}"/>\n'
                + f'<path d="M24 38 L30 38 L26 44 Z" fill="{WHITE}" fill-opacity="0.6"/>\n'
                + f'<path d="M34 64 Q52 74 68 60"{MOUTH}/>\n',
        "wink": f'<ellipse cx="36" cy="40" rx="6" ry="8" fill="{INK}"/>\n' + circle(38, 37, 2.2, WHITE)
                + arc_eye(64, 42, up=False) + f'<path d="M32 60 Q50 76 68 60"{MOUTH}/>\n'
                + f'<path d="M58 66 C58 78 70 78 68 64 Z" fill="#FF6B6B"/>\n',
        "kiss": arc_eye(36, 42, up=False) + arc_eye(64, 42, up=False)
                + f'<path d="M46 58 Q56 62 48 66 Q56 70 46 74"{MOUTH}/>\n' + heart(72, 66, 0.8, C["red"][0]),
        "tongue": eyes_open() + f'<path d="M30 58 H70"{MOUTH}/>\n'
                  + f'<path d="M40 58 H60 V68 C60 80 40 80 40 68 Z" fill="#FF6B6B" stroke="{INK}" stroke-width="3"/>\n'
                  + f'<path d="M50 60 V70" stroke="{INK}" stroke-width="2" stroke-opacity="0.5"/>\n',
        "wow": f'<path d="M26 26 Q34 20 42 24 M58 24 Q66 20 74 26"{MOUTH}/>\n'
               + circle(36, 40, 7, WHITE, f' stroke="{INK}" stroke-width="3"') + circle(36, 40, 3.5, INK)
               + circle(64, 40, 7, WHITE, f' stroke="{INK}" stroke-width="3"') + circle(64, 40, 3.5, INK)
               + f'<ellipse cx="50" cy="68" rx="9" ry="12" fill="{INK}"/>\n',
        "sad": eyes_open() + f'<path d="M32 72 Q50 56 68 72"{MOUTH}/>\n'
               + f'<path d="M24 30 L40 26 M76 30 L60 26"{MOUTH}/>\n',
        "cry": arc_eye(36, 40, up=False) + arc_eye(64, 40, up=False)
               + f'<path d="M34 72 Q50 58 66 72"{MOUTH}/>\n'
               + f'<path d="M30 46 C24 60 26 70 32 70 C38 70 38 60 30 46 Z" fill="#5BC0FF"/>\n'
               + f'<path d="M70 46 C64 60 64 70 68 70 C74 70 76 60 70 46 Z" fill="#5BC0FF"/>\n',
        "angry": f'<path d="M24 28 L44 38 M76 28 L56 38"{MOUTH}/>\n'
                 + circle(37, 44, 5, INK) + circle(63, 44, 5, INK)
                 + f'<path d="M34 72 Q50 60 66 72"{MOUTH}/>\n',
        "sleepy": f'<path d="M28 42 Q36 48 44 42 M56 42 Q64 48 72 42"{MOUTH}/>\n'
                  + f'<ellipse cx="50" cy="66" rx="6" ry="5" fill="{INK}"/>\n'
                  + f'<path d="M70 10 H82 L70 24 H82 M86 24 H94 L86 33 H94" fill="none" stroke="{WHITE}" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/>\n',
    }
    for name, features in faces.items():
        face_fill = "url(#angry)" if name == "angry" else "url(#face)"
        defs = rad("face", [(0, "#FFF2A8"), (0.6, "#FFD23A"), (1, "#F2A50C")], cy=0.35, r=0.65)
        defs += rad("angry", [(0, "#FFB199"), (0.6, "#FF7043"), (1, "#D63A1E")], cy=0.35, r=0.65)
        body = circle(50, 52, 44, "#000000", ' fill-opacity="0.2"')
        body += circle(50, 50, 44, face_fill, f' stroke="{GOLD_DARK}" stroke-width="2.5"')
        if name in ("smile", "love", "wink", "kiss"):
            body += circle(26, 56, 6, "#FF7A7A", ' fill-opacity="0.45"') + circle(74, 56, 6, "#FF7A7A", ' fill-opacity="0.45"')
        body += features
        write(f"Emoji/{name}", 128, 128, body, f"emoji: {name}", vb="0 0 100 100", defs=defs)


# ---------------------------------------------------------------------------------------------
# Icons: white glyphs (tint them) on a 24-unit grid, drawn at 128 px.
# ---------------------------------------------------------------------------------------------

S = f'fill="none" stroke="{WHITE}" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"'
F = f'fill="{WHITE}"'


def p(d, style=S):
    return f'<path d="{d}" {style}/>\n'


def gear():
    pts = []
    teeth = 8
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4) - math.pi / teeth / 2
        r = 10.5 if (i % 4) in (1, 2) else 8.2
        pts.append((12 + r * math.cos(a), 12 + r * math.sin(a)))
    d = "M" + " L".join(f"{fmt(x)} {fmt(y)}" for x, y in pts) + " Z"
    d += " M12 8.6 A3.4 3.4 0 0 0 12 15.4 A3.4 3.4 0 0 0 12 8.6 Z"
    return f'<path d="{d}" {F} fill-rule="evenodd"/>\n'


def person(cx, cy, s=1.0, style=F):
    return (f'<circle cx="{fmt(cx)}" cy="{fmt(cy - 4.5 * s)}" r="{fmt(3.6 * s)}" {style}/>\n'
            + p(f"M{fmt(cx - 7 * s)} {fmt(cy + 7 * s)} C{fmt(cx - 7 * s)} {fmt(cy + 1 * s)} "
                f"{fmt(cx + 7 * s)} {fmt(cy + 1 * s)} {fmt(cx + 7 * s)} {fmt(cy + 7 * s)} Z", style))


SPEAKER = p("M3 9.5 H7 L12 5 V19 L7 14.5 H3 Z", F)
NOTE = (p("M9 17.5 V5.5 L19 3.5 V15.5") + f'<circle cx="6.5" cy="17.5" r="2.8" {F}/>\n'
        + f'<circle cx="16.5" cy="15.5" r="2.8" {F}/>\n' + p("M9 9 L19 7"))
PHONE = p("M8 2.5 H16 A1.8 1.8 0 0 1 17.8 4.3 V19.7 A1.8 1.8 0 0 1 16 21.5 H8 A1.8 1.8 0 0 1 6.2 19.7 V4.3 A1.8 1.8 0 0 1 8 2.5 Z M10.5 18.5 H13.5")
SLASH = p("M3.5 3.5 L20.5 20.5", f'fill="none" stroke="{WHITE}" stroke-width="2.6" stroke-linecap="round"')
LOCK_BODY = f'<rect x="5" y="10.5" width="14" height="10.5" rx="2" {F}/>\n' + circle(12, 15.2, 1.6, INK) + p("M12 15.5 V18", f'stroke="{INK}" stroke-width="1.6" stroke-linecap="round"')
GLOBE = (f'<circle cx="12" cy="12" r="9" {S}/>\n' + p("M3 12 H21 M12 3 C7 8 7 16 12 21 M12 3 C17 8 17 16 12 21")
         + p("M5 7.5 H19 M5 16.5 H19", f'fill="none" stroke="{WHITE}" stroke-width="1.5"'))

ICONS = {
    "back": (p("M15 4.5 L7.5 12 L15 19.5", f'fill="none" stroke="{WHITE}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"'), "back"),
    "close": (p("M6 6 L18 18 M18 6 L6 18", f'fill="none" stroke="{WHITE}" stroke-width="3" stroke-linecap="round"'), "close a dialog"),
    "settings": (gear(), "settings"),
    "sound": (SPEAKER + p("M15 9 A4.2 4.2 0 0 1 15 15 M17.5 6.5 A7.8 7.8 0 0 1 17.5 17.5"), "sound on"),
    "sound-off": (SPEAKER + p("M15.5 9.5 L20.5 14.5 M20.5 9.5 L15.5 14.5"), "sound off"),
    "music": (NOTE, "music on"),
    "music-off": (NOTE + SLASH, "music off"),
    "vibrate": (p("M9 4 H15 A1.5 1.5 0 0 1 16.5 5.5 V18.5 A1.5 1.5 0 0 1 15 20 H9 A1.5 1.5 0 0 1 7.5 18.5 V5.5 A1.5 1.5 0 0 1 9 4 Z")
                + p("M4 8 L2.5 10 L4 12 L2.5 14 L4 16 M20 8 L21.5 10 L20 12 L21.5 14 L20 16"), "vibration on"),
    "vibrate-off": (p("M9 4 H15 A1.5 1.5 0 0 1 16.5 5.5 V18.5 A1.5 1.5 0 0 1 15 20 H9 A1.5 1.5 0 0 1 7.5 18.5 V5.5 A1.5 1.5 0 0 1 9 4 Z") + SLASH, "vibration off"),
    "share": (circle(18, 5.5, 3, WHITE) + circle(6, 12, 3, WHITE) + circle(18, 18.5, 3, WHITE)
              + p("M15.5 7 L8.5 10.6 M8.5 13.4 L15.5 17"), "share"),
    "chat": (p("M5 4 H19 A2.5 2.5 0 0 1 21.5 6.5 V14.5 A2.5 2.5 0 0 1 19 17 H10 L5 21 V17 A2.5 2.5 0 0 1 2.5 14.5 V6.5 A2.5 2.5 0 0 1 5 4 Z")
             + circle(7.5, 10.5, 1.4, WHITE) + circle(12, 10.5, 1.4, WHITE) + circle(16.5, 10.5, 1.4, WHITE), "chat"),
    "emoji": (f'<circle cx="12" cy="12" r="9" {S}/>\n' + circle(9, 10, 1.4, WHITE) + circle(15, 10, 1.4, WHITE)
              + p("M8 14.2 Q12 18 16 14.2"), "emoji page"),
    "coin": (f'<circle cx="12" cy="12" r="9" {S}/>\n' + f'<polygon points="{star_points(12, 12.3, 5, 2.2)}" {F}/>\n', "coins"),
    "cash": (p("M2.5 6.5 H21.5 V17.5 H2.5 Z") + f'<circle cx="12" cy="12" r="2.8" {S}/>\n' + circle(6, 12, 1.1, WHITE) + circle(18, 12, 1.1, WHITE), "cash / wallet balance"),
    "add": (p("M12 5 V19 M5 12 H19", f'fill="none" stroke="{WHITE}" stroke-width="3.2" stroke-linecap="round"'), "add (cash, coins)"),
    "leaderboard": (p("M2.5 21 V13 H8.5 V21 Z M9 21 V7 H15 V21 Z M15.5 21 V10.5 H21.5 V21 Z", F)
                    + f'<polygon points="{star_points(12, 3.4, 2.4, 1)}" {F}/>\n', "leaderboard"),
    "gift": (p("M3.5 9 H20.5 V12.5 H3.5 Z M5 12.5 H19 V21 H5 Z", F)
             + p("M12 9 V21", f'stroke="{INK}" stroke-width="2"')
             + p("M12 9 C9 3 4.5 5 7 8.5 M12 9 C15 3 19.5 5 17 8.5"), "gift / bonus"),
    "profile": (person(12, 12.5, 1.3), "profile"),
    "logout": (p("M13 4 H6 A1.5 1.5 0 0 0 4.5 5.5 V18.5 A1.5 1.5 0 0 0 6 20 H13") + p("M10 12 H20.5 M17 8.5 L20.5 12 L17 15.5"), "log out / exit"),
    "play": (p("M8 4.5 L19.5 12 L8 19.5 Z", f'fill="{WHITE}" stroke="{WHITE}" stroke-width="2" stroke-linejoin="round"'), "play"),
    "private-table": (person(8.5, 12, 0.9) + person(16, 10, 0.75)
                      + f'<g transform="translate(10.5 10.5) scale(0.55)">{LOCK_BODY}{p("M8 10.5 V7.5 A4 4 0 0 1 16 7.5 V10.5")}</g>\n', "private table"),
    "computer": (p("M6 7 H18 A2 2 0 0 1 20 9 V18 A2 2 0 0 1 18 20 H6 A2 2 0 0 1 4 18 V9 A2 2 0 0 1 6 7 Z", F)
                 + circle(9, 12.5, 1.8, INK) + circle(15, 12.5, 1.8, INK) + p("M9 16.5 H15", f'stroke="{INK}" stroke-width="1.6" stroke-linecap="round"')
                 + p("M12 7 V3.8") + circle(12, 3, 1.6, WHITE) + p("M4 12 H2.5 M20 12 H21.5"), "play against the computer"),
    "pass-and-play": (person(6.5, 14, 0.75) + person(17.5, 14, 0.75) + p("M8.5 5.5 Q12 2.5 15.5 5.5 M13.8 5.9 L15.5 5.5 L15.6 3.8"), "pass-and-play on one device"),
    "friends": (person(9.5, 12, 1.0) + p("M18.5 7 V13 M15.5 10 H21.5"), "invite friends / referral"),
    "online": (GLOBE, "online play"),
    "info": (f'<circle cx="12" cy="12" r="9" {S}/>\n' + circle(12, 7.8, 1.5, WHITE) + p("M12 11 V17", f'stroke="{WHITE}" stroke-width="2.6" stroke-linecap="round"'), "information"),
    "help": (f'<circle cx="12" cy="12" r="9" {S}/>\n' + p("M9.2 9.5 A2.9 2.9 0 1 1 13.5 12 C12.4 12.6 12 13.2 12 14.3") + circle(12, 17.3, 1.4, WHITE), "help"),
    "lock": (LOCK_BODY + p("M8 10.5 V7.5 A4 4 0 0 1 16 7.5 V10.5"), "locked"),
    "unlock": (LOCK_BODY + p("M8 10.5 V7.5 A4 4 0 0 1 15.8 6.2"), "unlocked"),
    "copy": (p("M9 8 H18.5 A1.5 1.5 0 0 1 20 9.5 V19.5 A1.5 1.5 0 0 1 18.5 21 H9 A1.5 1.5 0 0 1 7.5 19.5 V9.5 A1.5 1.5 0 0 1 9 8 Z")
             + p("M4 15.5 V4.5 A1.5 1.5 0 0 1 5.5 3 H15"), "copy a code"),
    "send": (p("M3 11 L21 3 L14 21 L11 13 Z", f'fill="{WHITE}" stroke="{WHITE}" stroke-width="1.5" stroke-linejoin="round"')
             + p("M11 13 L21 3", f'stroke="{INK}" stroke-width="1.4" stroke-linecap="round"'), "send a message"),
    "edit": (p("M4 20 L5 15.5 L16 4.5 L19.5 8 L8.5 19 Z M14 6.5 L17.5 10"), "edit"),
    "camera": (p("M3 8 H7 L9 5 H15 L17 8 H21 V19 H3 Z") + f'<circle cx="12" cy="13" r="3.5" {S}/>\n', "take or pick a photo"),
    "mail": (p("M3 5.5 H21 V18.5 H3 Z M3 6 L12 13 L21 6"), "e-mail"),
    "mobile": (PHONE, "mobile number"),
    "wallet": (p("M3 7 H19 A2 2 0 0 1 21 9 V18 A2 2 0 0 1 19 20 H5 A2 2 0 0 1 3 18 Z M3 7 L15 3.5 V7")
               + p("M15.5 11.5 H21 V15.5 H15.5 A2 2 0 0 1 15.5 11.5 Z", F), "wallet"),
    "bank": (p("M2.5 9 L12 3 L21.5 9 Z M3 21 H21 M3 18.5 H21", F) + p("M5.5 10.5 V17 M10 10.5 V17 M14 10.5 V17 M18.5 10.5 V17", f'stroke="{WHITE}" stroke-width="2.2"'), "bank account / withdraw"),
    "id-card": (p("M3 5 H21 V19 H3 Z") + circle(8.5, 10.5, 2.2, WHITE) + p("M5 16 C5.5 12.8 11.5 12.8 12 16 Z", F) + p("M14 9.5 H19 M14 12.5 H19 M14 15.5 H17.5"), "identity (PAN) card"),
    "check": (p("M4.5 12.5 L9.5 17.5 L19.5 6.5", f'fill="none" stroke="{WHITE}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"'), "confirm / verified"),
    "menu": (p("M4 6 H20 M4 12 H20 M4 18 H20", f'fill="none" stroke="{WHITE}" stroke-width="2.8" stroke-linecap="round"'), "menu"),
    "home": (p("M3 11 L12 3.5 L21 11") + p("M5.5 9.5 V20 H10 V14.5 H14 V20 H18.5 V9.5"), "home / lobby"),
    "refresh": (p("M19 12 A7 7 0 1 1 16.5 6.6") + p("M13.5 5.5 L17.5 6.8 L17.5 2.5", f'fill="{WHITE}" stroke="{WHITE}" stroke-width="1.6" stroke-linejoin="round"'), "retry / refresh"),
    "video": (p("M3 6.5 H15 V17.5 H3 Z", F) + p("M16 10.5 L21 7.5 V16.5 L16 13.5 Z", F), "watch a video for coins"),
    "star": (f'<polygon points="{star_points(12, 12.8, 10, 4.2)}" {F} stroke="{WHITE}" stroke-width="1.2" stroke-linejoin="round"/>\n', "star / rate the app"),
    "trophy": (p("M7 3.5 H17 V9 A5 5 0 0 1 7 9 Z", F) + p("M7 5.5 H4 C4 10 6.5 11 8 11 M17 5.5 H20 C20 10 17.5 11 16 11") + p("M12 14 V17.5 M8 20.5 H16 L15 17.5 H9 Z", F), "wins / results"),
    "bell": (p("M6 17 V11 A6 6 0 0 1 18 11 V17 L19.5 18.5 H4.5 Z", F) + circle(12, 20, 2, WHITE) + circle(12, 4.2, 1.4, WHITE), "notifications"),
    "store": (p("M2.5 4 H5.5 L8 15.5 H18.5 L20.5 7.5 H6.5") + circle(9, 19.5, 1.7, WHITE) + circle(17.5, 19.5, 1.7, WHITE), "store"),
    "language": (p("M3 4.5 H13 V11.5 H7.5 L4.5 14 V11.5 H3 Z", F) + p("M11 10 H21 V17 H19.5 V19.5 L16.5 17 H11 Z"), "language"),
    "support": (p("M4.5 14 V11.5 A7.5 7.5 0 0 1 19.5 11.5 V14") + p("M3 12.5 H7 V18 H3 Z M17 12.5 H21 V18 H17 Z", F) + p("M19 18 C19 20.5 16 21 13 21"), "support chat"),
    "privacy": (p("M12 2.5 L20 5.5 V11 C20 16 16.5 19.5 12 21.5 C7.5 19.5 4 16 4 11 V5.5 Z") + p("M8.5 12 L11 14.5 L15.5 9.5"), "privacy policy"),
    "eye": (p("M2 12 C5.5 5.5 18.5 5.5 22 12 C18.5 18.5 5.5 18.5 2 12 Z") + circle(12, 12, 3.2, WHITE), "show password"),
    "eye-off": (p("M2 12 C5.5 5.5 18.5 5.5 22 12 C18.5 18.5 5.5 18.5 2 12 Z") + circle(12, 12, 3.2, WHITE) + SLASH, "hide password"),
    "timer": (f'<circle cx="12" cy="13.5" r="8" {S}/>\n' + p("M12 13.5 V9 M10 2.5 H14 M12 2.5 V5.5 M18.5 6 L20 4.5"), "timer"),
    "trash": (p("M4 6.5 H20 M9.5 6.5 V4 H14.5 V6.5 M6 6.5 L7 20.5 H17 L18 6.5 M10 10 V17 M14 10 V17"), "delete"),
    "download": (p("M12 3.5 V15 M7 10 L12 15 L17 10 M4 19.5 H20"), "deposit / download"),
    "upload": (p("M12 15 V3.5 M7 8.5 L12 3.5 L17 8.5 M4 19.5 H20"), "withdraw / upload"),
    "google": (p("M20 10.8 H12.3 V13.6 H17 C16.3 16.2 14.4 17.6 12 17.6 A5.6 5.6 0 1 1 15.8 7.9 L17.8 5.9 A8.6 8.6 0 1 0 20.4 12.4 C20.4 11.8 20.3 11.3 20 10.8 Z", F), "sign in with Google"),
    "facebook": (p("M13.5 21.5 V13.5 H16.3 L16.8 10.3 H13.5 V8.3 C13.5 7.4 13.8 6.8 15.1 6.8 H16.9 V3.9 C16.6 3.9 15.5 3.8 14.3 3.8 C11.7 3.8 10.1 5.3 10.1 8.1 V10.3 H7.2 V13.5 H10.1 V21.5 Z", F), "sign in with Facebook"),
    "team": (person(6.5, 14.5, 0.75) + person(17.5, 14.5, 0.75) + p("M12 3.5 L13.1 5.8 L15.5 6 L13.7 7.6 L14.2 10 L12 8.8 L9.8 10 L10.3 7.6 L8.5 6 L10.9 5.8 Z", F), "team-up play"),
}


def make_icons():
    for name, (body, use) in ICONS.items():
        write(f"Icons/{name}", 128, 128, body, f"icon: {use} (white, tint it)", vb="0 0 24 24")


# ---------------------------------------------------------------------------------------------
# Interface pieces: coin, logo, splash, panels, buttons, progress bar, marks.
# ---------------------------------------------------------------------------------------------

def coin_body(cx=50, cy=50, r=46):
    b = circle(cx, cy + r * 0.06, r, GOLD_DARK)
    b += circle(cx, cy, r, "url(#coin)", f' stroke="{GOLD_DARK}" stroke-width="{fmt(r * 0.06)}"')
    b += circle(cx, cy, r * 0.72, "none", f' stroke="{GOLD_DARK}" stroke-width="{fmt(r * 0.05)}" stroke-opacity="0.7"')
    b += (f'<polygon points="{star_points(cx, cy, r * 0.46, r * 0.19)}" fill="{WHITE}" stroke="{GOLD_DARK}" '
          f'stroke-width="{fmt(r * 0.06)}" stroke-linejoin="round"/>\n')
    return b


COIN_DEFS = rad("coin", [(0, "#FFF4C2"), (0.55, GOLD), (1, "#E39B0B")], cx=0.4, cy=0.35, r=0.7)


def button(name, top, bottom, edge, use):
    defs = lin("b", [(0, top), (1, bottom)])
    body = rect(4, 14, 392, 102, edge, 51)
    body += rect(4, 4, 392, 102, "url(#b)", 51)
    body += rect(28, 12, 344, 34, WHITE, 17, ' fill-opacity="0.28"')
    write(f"Ui/button-{name}", 400, 120, body, use, defs=defs)


def digit(n, cx, cy, s, colour):
    """A digit 1-4 as a rounded stroke, centred at (cx, cy), s = half height."""
    ds = {
        1: "M-0.35 -0.7 L0.1 -1 V1",
        2: "M-0.55 -0.55 C-0.45 -1.1 0.6 -1.1 0.55 -0.45 C0.5 0 -0.2 0.4 -0.6 1 H0.6",
        3: "M-0.55 -0.8 C-0.2 -1.1 0.6 -1.05 0.55 -0.5 C0.5 -0.1 0.1 -0.05 -0.1 -0.05 C0.2 -0.05 0.65 0.05 0.6 0.5 C0.55 1.1 -0.3 1.1 -0.6 0.75",
        4: "M0.3 1 V-1 L-0.65 0.4 H0.7",
    }
    d = ds[n]
    return (f'<path d="{d}" transform="translate({fmt(cx)} {fmt(cy)}) scale({fmt(s)})" fill="none" '
            f'stroke="{colour}" stroke-width="{fmt(0.28)}" stroke-linecap="round" stroke-linejoin="round"/>\n')


def make_ui():
    write("Ui/coin", 128, 128, coin_body(), "gold coin (chips)", vb="0 0 100 100", defs=COIN_DEFS)
    body = coin_body(38, 60, 30) + coin_body(60, 50, 32) + coin_body(48, 36, 30)
    write("Ui/coins", 128, 128, body, "a heap of coins (rewards)", vb="0 0 100 100", defs=COIN_DEFS)
    defs = lin("note", [(0, "#5FD27A"), (1, "#1F8C3C")])
    body = rect(6, 24, 88, 52, "#166B2D", 8, ' transform="rotate(-8 50 50)"')
    body += rect(6, 24, 88, 52, "url(#note)", 8, f' stroke="#0E4A1D" stroke-width="3"')
    body += circle(50, 50, 14, "none", f' stroke="{WHITE}" stroke-width="4" stroke-opacity="0.85"')
    body += rect(14, 32, 72, 36, "none", 5, f' stroke="{WHITE}" stroke-width="2" stroke-opacity="0.5"')
    write("Ui/cash", 128, 128, body, "banknote (cash, deposits)", vb="0 0 100 100", defs=defs)
    # Gift box.
    defs = lin("box", [(0, C["red"][0]), (1, C["red"][1])]) + lin("lid", [(0, "#FF6B66"), (1, C["red"][0])])
    body = rect(14, 44, 72, 48, "url(#box)", 6, f' stroke="{C["red"][3]}" stroke-width="3"')
    body += rect(8, 30, 84, 18, "url(#lid)", 5, f' stroke="{C["red"][3]}" stroke-width="3"')
    body += rect(43, 30, 14, 62, GOLD, 0, f' stroke="{GOLD_DARK}" stroke-width="2"')
    body += (f'<path d="M50 30 C36 8 18 16 30 28 Z M50 30 C64 8 82 16 70 28 Z" fill="{GOLD}" stroke="{GOLD_DARK}" '
             f'stroke-width="3" stroke-linejoin="round"/>\n')
    write("Ui/gift", 128, 128, body, "gift box (daily bonus, seat gift button)", vb="0 0 100 100", defs=defs)
    # Trophy and crown.
    defs = lin("gold", [(0, GOLD_LIGHT), (0.5, GOLD), (1, GOLD_DARK)], x2=1, y2=0)
    body = (f'<path d="M28 12 H72 V36 C72 54 60 62 50 62 C40 62 28 54 28 36 Z" fill="url(#gold)" stroke="{GOLD_DARK}" stroke-width="3"/>\n'
            f'<path d="M28 20 H14 C14 38 24 44 32 44 M72 20 H86 C86 38 76 44 68 44" fill="none" stroke="{GOLD_DARK}" stroke-width="6" stroke-linecap="round"/>\n'
            + rect(44, 60, 12, 14, GOLD_DARK) + rect(30, 74, 40, 16, "url(#gold)", 4, f' stroke="{GOLD_DARK}" stroke-width="3"')
            + f'<polygon points="{star_points(50, 34, 12, 5)}" fill="{WHITE}" fill-opacity="0.9"/>\n')
    write("Ui/trophy", 128, 128, body, "trophy (win, leaderboard)", vb="0 0 100 100", defs=defs)
    body = (f'<path d="M12 76 L6 30 L30 50 L50 18 L70 50 L94 30 L88 76 Z" fill="url(#gold)" stroke="{GOLD_DARK}" stroke-width="4" stroke-linejoin="round"/>\n'
            + rect(12, 76, 76, 12, GOLD_DARK, 3) + circle(50, 56, 7, C["red"][0]) + circle(28, 64, 5, C["blue"][0]) + circle(72, 64, 5, C["green"][0])
            + circle(6, 30, 5, GOLD) + circle(50, 18, 5, GOLD) + circle(94, 30, 5, GOLD))
    write("Ui/crown", 128, 128, body, "crown (winner)", vb="0 0 100 100", defs=defs)
    # Place marks 1-4.
    medals = [("#FFE07A", GOLD, GOLD_DARK), ("#F4F6FA", "#C3CBD8", "#7D8797"),
              ("#F3C196", "#D4894A", "#8A4E1E"), ("#C4DEFA", C["blue"][0], C["blue"][1])]
    for n, (l, m, d) in enumerate(medals, start=1):
        defs = rad("m", [(0, l), (0.7, m), (1, d)], cx=0.4, cy=0.35, r=0.7)
        body = (f'<path d="M30 4 H46 L56 40 H40 Z" fill="{C["red"][0]}"/>\n<path d="M70 4 H54 L44 40 H60 Z" fill="{C["blue"][0]}"/>\n'
                + circle(50, 62, 34, "url(#m)", f' stroke="{d}" stroke-width="4"')
                + circle(50, 62, 25, "none", f' stroke="{d}" stroke-width="2.5" stroke-opacity="0.6"')
                + digit(n, 50, 62, 15, d))
        write(f"Ui/place-{n}", 128, 128, body, f"place mark: number {n} medal", vb="0 0 100 100", defs=defs)
    # Left / missed turns / searching.
    body = (circle(50, 50, 46, C["red"][0], f' stroke="{WHITE}" stroke-width="5"')
            + f'<path d="M30 28 H56 V72 H30 Z" fill="none" stroke="{WHITE}" stroke-width="6" stroke-linejoin="round"/>\n'
            + f'<path d="M46 50 H78 M68 40 L78 50 L68 60" fill="none" stroke="{WHITE}" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>\n')
    write("Ui/left", 128, 128, body, "mark of a player who left or lost connection", vb="0 0 100 100")
    body = (circle(50, 50, 44, C["red"][0], f' stroke="{WHITE}" stroke-width="6"')
            + f'<path d="M34 34 L66 66 M66 34 L34 66" stroke="{WHITE}" stroke-width="10" stroke-linecap="round"/>\n')
    write("Ui/skip", 64, 64, body, "missed-turn mark (a turn was missed)", vb="0 0 100 100")
    write("Ui/skip-empty", 64, 64, circle(50, 50, 42, WHITE, f' fill-opacity="0.25" stroke="{WHITE}" stroke-width="6"'),
          "missed-turn slot still free", vb="0 0 100 100")
    body = circle(50, 50, 40, "none", f' stroke="{WHITE}" stroke-opacity="0.25" stroke-width="10"')
    body += f'<path d="M50 10 A40 40 0 0 1 90 50" fill="none" stroke="{GOLD}" stroke-width="10" stroke-linecap="round"/>\n'
    write("Ui/searching", 128, 128, body, "spinner (turn it) for searching and waiting", vb="0 0 100 100")
    # Ring of rays behind a winner, a sparkle particle, a soft dot.
    rays = ""
    for i in range(16):
        a0 = math.radians(i * 22.5 - 5)
        a1 = math.radians(i * 22.5 + 5)
        rays += (f'<polygon points="50,50 {fmt(50 + 60 * math.cos(a0))},{fmt(50 + 60 * math.sin(a0))} '
                 f'{fmt(50 + 60 * math.cos(a1))},{fmt(50 + 60 * math.sin(a1))}" fill="{GOLD_LIGHT}" fill-opacity="0.55"/>\n')
    defs = rad("fade", [(0, GOLD_LIGHT, 0.9), (0.4, GOLD, 0.35), (1, GOLD, 0)])
    # The rays themselves fade out before the picture's edge, so no straight cut shows where it ends.
    defs += ('<radialGradient id="rayfade" gradientUnits="userSpaceOnUse" cx="50%" cy="50%" r="50%">'
             f'<stop offset="0%" stop-color="{GOLD_LIGHT}" stop-opacity="1"/>'
             f'<stop offset="55%" stop-color="{GOLD_LIGHT}" stop-opacity="0.7"/>'
             f'<stop offset="100%" stop-color="{GOLD_LIGHT}" stop-opacity="0"/></radialGradient>\n')
    rays = rays.replace(f'fill="{GOLD_LIGHT}" fill-opacity="0.55"', 'fill="url(#rayfade)" fill-opacity="0.55"')
    write("Ui/rays", 512, 512, rays + circle(50, 50, 50, "url(#fade)"), "light rays behind a winner", vb="0 0 100 100", defs=defs)
    # A pointer at a control that waits for a tap (points down; turn it).
    body = (f'<path d="M50 94 L16 52 L36 52 L36 8 L64 8 L64 52 L84 52 Z" fill="{GOLD}" stroke="{INK}" '
            f'stroke-width="6" stroke-linejoin="round"/>\n')
    write("Ui/pointer", 96, 96, body, "pointer at a control that waits for a tap (points down)", vb="0 0 100 100")
    write("Ui/sparkle", 64, 64, f'<path d="M50 2 C54 40 60 46 98 50 C60 54 54 60 50 98 C46 60 40 54 2 50 C40 46 46 40 50 2 Z" fill="{WHITE}"/>\n',
          "sparkle particle (white, tint it)", vb="0 0 100 100")
    defs = rad("d", [(0, WHITE), (0.5, WHITE, 0.8), (1, WHITE, 0)])
    write("Ui/dot", 64, 64, circle(50, 50, 50, "url(#d)"), "soft round particle / status light (white, tint it)", vb="0 0 100 100", defs=defs)
    for name, col in [("green", C["green"][0]), ("yellow", C["yellow"][0]), ("red", C["red"][0])]:
        defs = rad("l", [(0, WHITE), (0.45, col), (1, col)], cx=0.4, cy=0.35, r=0.6)
        write(f"Ui/light-{name}", 48, 48, circle(50, 50, 44, "url(#l)", f' stroke="{INK}" stroke-width="6"'),
              f"{name} connection light", vb="0 0 100 100", defs=defs)
    # Panels and fields.
    defs = lin("p", [(0, NAVY_LIGHT), (1, NAVY)])
    body = rect(4, 4, 504, 504, "url(#p)", 48, f' stroke="{GOLD}" stroke-width="6"')
    body += rect(18, 18, 476, 476, "none", 36, f' stroke="{WHITE}" stroke-opacity="0.18" stroke-width="3"')
    write("Ui/panel", 512, 512, body, "dialog panel: navy rounded rectangle with a gold edge", defs=defs)
    defs = lin("p", [(0, WHITE), (1, "#E9EEF6")])
    write("Ui/panel-light", 512, 512, rect(4, 4, 504, 504, "url(#p)", 48, f' stroke="{GREY}" stroke-width="4"'),
          "light panel: white rounded rectangle", defs=defs)
    defs = lin("p", [(0, GOLD), (1, GOLD_DARK)])
    body = rect(4, 4, 992, 152, "url(#p)", 40) + rect(24, 12, 952, 44, WHITE, 22, ' fill-opacity="0.3"')
    write("Ui/header", 1000, 160, body, "title bar of a dialog", defs=defs)
    write("Ui/input", 600, 100, rect(3, 3, 594, 94, WHITE, 24, f' stroke="{GREY}" stroke-width="4"'),
          "text field background")
    write("Ui/bubble", 256, 160,
          f'<path d="M24 4 H232 A20 20 0 0 1 252 24 V104 A20 20 0 0 1 232 124 H70 L36 156 L42 124 H24 A20 20 0 0 1 4 104 V24 A20 20 0 0 1 24 4 Z" fill="{WHITE}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>\n',
          "chat bubble over a seat (tail at the bottom left)")
    # Tabs (selected: sprite 0, other: sprite 1) and toggles.
    defs = lin("t", [(0, GOLD), (1, GOLD_DARK)])
    write("Ui/tab-on", 300, 100, rect(3, 3, 294, 94, "url(#t)", 28, f' stroke="{WHITE}" stroke-width="4"'), "selected tab", defs=defs)
    write("Ui/tab-off", 300, 100, rect(3, 3, 294, 94, NAVY, 28, f' stroke="{NAVY_LIGHT}" stroke-width="4"'), "tab not selected")
    write("Ui/check-on", 96, 96, rect(6, 6, 88, 88, C["green"][0], 18, f' stroke="{WHITE}" stroke-width="6"')
          + f'<path d="M26 50 L43 67 L74 32" fill="none" stroke="{WHITE}" stroke-width="11" stroke-linecap="round" stroke-linejoin="round"/>\n',
          "check box, ticked", vb="0 0 100 100")
    write("Ui/check-off", 96, 96, rect(6, 6, 88, 88, WHITE, 18, f' fill-opacity="0.15" stroke="{WHITE}" stroke-width="6"'),
          "check box, empty", vb="0 0 100 100")
    write("Ui/radio-on", 96, 96, circle(50, 50, 44, "none", f' stroke="{WHITE}" stroke-width="7"') + circle(50, 50, 26, GOLD),
          "option chosen (round toggle)", vb="0 0 100 100")
    write("Ui/radio-off", 96, 96, circle(50, 50, 44, WHITE, f' fill-opacity="0.15" stroke="{WHITE}" stroke-width="7"'),
          "option not chosen", vb="0 0 100 100")
    write("Ui/switch-on", 160, 96, rect(4, 12, 152, 72, C["green"][0], 36, f' stroke="{WHITE}" stroke-width="5"') + circle(118, 48, 28, WHITE),
          "on/off switch, on")
    write("Ui/switch-off", 160, 96, rect(4, 12, 152, 72, GREY, 36, f' stroke="{WHITE}" stroke-width="5"') + circle(42, 48, 28, WHITE),
          "on/off switch, off")
    # Buttons.
    button("green", "#4CD36E", C["green"][1], "#0E4A1D", "main action button (play, confirm)")
    button("orange", "#FFB347", "#E8700C", "#8A3C00", "secondary action button")
    button("blue", "#5AA6F2", C["blue"][1], C["blue"][3], "neutral button")
    button("red", "#FF6B66", C["red"][1], C["red"][3], "cancel / leave button")
    button("grey", "#C3CBD8", "#7D8797", "#4A5263", "disabled button")
    button("gold", GOLD_LIGHT, GOLD_DARK, "#7A5200", "reward / buy button")
    defs = lin("b", [(0, NAVY_LIGHT), (1, NAVY)])
    write("Ui/button-round", 128, 128, circle(50, 53, 46, INK) + circle(50, 49, 46, "url(#b)", f' stroke="{GOLD}" stroke-width="4"'),
          "round icon button background (lay an Icons/ glyph on it)", vb="0 0 100 100", defs=defs)
    # Progress bar.
    write("Ui/progress-frame", 800, 64, rect(3, 3, 794, 58, NAVY_DEEP, 29, f' stroke="{GOLD}" stroke-width="5"')
          + rect(10, 10, 780, 44, WHITE, 22, ' fill-opacity="0.08"'), "progress bar frame and track")
    defs = lin("f", [(0, "#7CF08F"), (0.5, C["green"][0]), (1, C["green"][1])])
    write("Ui/progress-fill", 780, 44, rect(0, 0, 780, 44, "url(#f)", 22) + rect(16, 5, 748, 13, WHITE, 6, ' fill-opacity="0.4"'),
          "progress bar fill (horizontal fill amount), fits inside the frame at 10 px", defs=defs)
    make_logo()
    make_splash()


def logo_body():
    b = ""
    quads = [("green", 0, 0), ("yellow", 50, 0), ("red", 0, 50), ("blue", 50, 50)]
    for colour, x, y in quads:
        b += rect(x + 4, y + 4, 42, 42, C[colour][0], 10, f' stroke="{C[colour][1]}" stroke-width="2.5"')
        b += circle(x + 25, y + 25, 10, WHITE)
        b += circle(x + 25, y + 25, 6, C[colour][1])
    b += rect(36, 36, 28, 28, WHITE, 6, f' stroke="{INK}" stroke-width="2.5"')
    for colour in COLOURS:
        pts = {"red": "40,60 60,60 50,50", "green": "40,40 40,60 50,50",
               "yellow": "40,40 60,40 50,50", "blue": "60,40 60,60 50,50"}[colour]
        b += f'<polygon points="{pts}" fill="{C[colour][0]}"/>\n'
    return b


def make_logo():
    defs = lin("crown", [(0, GOLD_LIGHT), (1, GOLD_DARK)])
    body = f'<g transform="translate(10 16) scale(0.8)">\n{logo_body()}</g>\n'
    body += (f'<path d="M30 16 L26 2 L38 9 L50 0 L62 9 L74 2 L70 16 Z" fill="url(#crown)" stroke="{GOLD_DARK}" '
             f'stroke-width="2" stroke-linejoin="round"/>\n')
    write("Ui/logo", 512, 512, body, "game logo (no lettering; the title is a text beside it)", vb="0 0 100 100", defs=defs)
    write("Ui/logo-mark", 256, 256, logo_body(), "logo square alone (app icon, turning logo)", vb="0 0 100 100")


def make_splash():
    w, h = 1080, 1920
    defs = lin("sky", [(0, "#2C3F7A"), (0.55, NAVY), (1, NAVY_DEEP)])
    defs += rad("glow", [(0, "#6F8BFF", 0.55), (1, "#6F8BFF", 0)])
    body = rect(0, 0, w, h, "url(#sky)")
    body += circle(540, 760, 620, "url(#glow)")
    # rays
    for i in range(24):
        a0 = math.radians(i * 15)
        a1 = math.radians(i * 15 + 6)
        body += (f'<polygon points="540,760 {fmt(540 + 1600 * math.cos(a0))},{fmt(760 + 1600 * math.sin(a0))} '
                 f'{fmt(540 + 1600 * math.cos(a1))},{fmt(760 + 1600 * math.sin(a1))}" fill="{WHITE}" fill-opacity="0.04"/>\n')
    # a faint board pattern along the bottom
    for r in range(6):
        for c in range(15):
            if (r + c) % 2 == 0:
                body += rect(c * 72, 1488 + r * 72, 72, 72, WHITE, 0, ' fill-opacity="0.035"')
    # scattered pieces and dice
    deco = [("red", 150, 1300, -15, 1.3), ("green", 880, 1250, 12, 1.1), ("yellow", 220, 260, 10, 0.9),
            ("blue", 860, 330, -12, 1.0)]
    for colour, x, y, ang, s in deco:
        d, b = pin_body(colour, f"pin-{colour}")
        defs += d
        body += f'<g transform="translate({x} {y}) rotate({ang}) scale({fmt(s * 1.6)}) translate(-50 -50)">\n{b}</g>\n'
    defs += lin("face", [(0, WHITE), (1, "#D9DEE8")])
    body += f'<g transform="translate(760 1560) rotate(18) scale(1.7) translate(-50 -50)" opacity="0.9">\n{die(6)}</g>\n'
    body += f'<g transform="translate(300 1600) rotate(-25) scale(1.3) translate(-50 -50)" opacity="0.9">\n{die(3)}</g>\n'
    write("Ui/splash", w, h, body, "start-up background (1080 x 1920, portrait)", defs=defs)


# ---------------------------------------------------------------------------------------------

def write_readme():
    lines = [
        "# Sprites",
        "",
        "Vector art for the client, written by `tools/art/make_sprites.py` (run it again after editing;",
        "do not edit the SVG files by hand). A screen asks `Resources` for a path without the extension,",
        "for example `Resources::instance().sprite(\"Pins/red\")`; the window rasterises the SVG at its",
        "width and height (given below in pixels).",
        "",
        "Conventions:",
        "",
        "- Colours follow the piece colour order RED 0, GREEN 1, YELLOW 2, BLUE 3 and one palette",
        "  (red `#E8413C`, green `#2DB04F`, yellow `#FFC61A`, blue `#2A86E8`, navy panels `#22315C`,",
        "  gold accents `#FFC83D`, dark ink `#1B2440`).",
        "- `Icons/*` are white glyphs on a transparent ground: tint them with the image colour and lay",
        "  them on a button background (`Ui/button-*`, `Ui/button-round`).",
        "- `Ui/ring` is white: tint it with the seat colour and draw it with a radial fill (the turn",
        "  ring); `Ui/ring-track` goes behind it.",
        "- The board has red's yard at the bottom left, green top left, yellow top right, blue bottom",
        "  right; travel is clockwise. `Board/layout.json` gives, in the board's pixels (origin top left),",
        "  the centre of each of the 76 square anchors in the board's anchor order (0-51 loop from red's",
        "  start, 52-57 red's home column and home, 58-63 yellow, 64-69 blue, 70-75 green), the four",
        "  piece rests of each yard and the yard boxes. Turning the board image keeps every square on the",
        "  grid, so one board serves every local colour: turned counter-clockwise by 90 degrees (green),",
        "  180 (yellow) or 270 (blue), it brings that colour's yard to the bottom left, where red's sits.",
        "- `Avtar/<name>` are the built-in avatars a user's `image` can name; `Emoji/<name>` are the",
        "  emoji set, and the sprite name is the message sent.",
        "",
        "| Resource path | Size (px) | Use |",
        "| --- | --- | --- |",
    ]
    for path, w, h, use in sorted(MANIFEST, key=lambda m: m[0]):
        lines.append(f"| `{path}` | {w} x {h} | {use} |")
    lines.append("")
    lines.append("`Board/layout.json` (not a sprite): square centres and yard rests of `Board/board`.")
    lines.append("")
    with open(os.path.join(OUT, "README.md"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))


def main():
    if len(sys.argv) > 1:
        print("usage: make_sprites.py  (writes assets/sprites/)", file=sys.stderr)
        return 2
    make_board()
    make_board_parts()
    make_pins()
    make_dice()
    make_ring()
    make_avatars()
    make_emoji()
    make_icons()
    make_ui()
    write_readme()
    print(f"wrote {len(MANIFEST)} sprites under {os.path.relpath(OUT, ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
