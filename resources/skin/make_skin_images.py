#!/usr/bin/env python3
"""Draws the skin's pictures into the given folder as 32-bit bitmaps (alpha premultiplied).

Each picture is a grid of equal cells, laid out as platform/toolkit/Skin_File.h describes.
The colours are the program's own: the slate of the main window's title strip and the honey
of its tab band.
"""
import struct
import sys
from pathlib import Path

SLATE = (44, 48, 56)
SLATE_LIGHT = (74, 81, 96)
SLATE_EDGE = (28, 30, 36)
HONEY = (236, 178, 52)
HONEY_DARK = (196, 140, 30)
GREY = (104, 109, 120)
GREY_EDGE = (80, 84, 92)
INK = (44, 48, 56)


def bmp(width, height, pixel):
    """A bottom-up 32-bit bitmap file whose pixel(x, y) gives (r, g, b, a), y from the top."""
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b, a = pixel(x, y)
            # premultiplied, as the drawing expects
            row += bytes((b * a // 255, g * a // 255, r * a // 255, a))
        rows.append(bytes(row))
    bits = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(bits), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(bits), 0, 0, 14 + len(info))
    return header + info + bits


def grid(cell_width, cell_height, columns, rows, cell):
    """A picture of columns x rows cells; cell(column, row) gives a pixel function of the cell."""
    pixels = [[cell(c, r) for c in range(columns)] for r in range(rows)]

    def pixel(x, y):
        return pixels[y // cell_height][x // cell_width](x % cell_width, y % cell_height)
    return bmp(cell_width * columns, cell_height * rows, pixel)


def mix(a, b, t):
    return tuple(int(round(p + (q - p) * t)) for p, q in zip(a, b))


def covered(inside, x, y, samples=4):
    """How much of the pixel (x, y) inside(px, py) covers, from 0 to 1."""
    hits = 0
    for i in range(samples):
        for j in range(samples):
            if inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def over(top, alpha, bottom):
    """top at alpha over the (r, g, b, a) pixel bottom."""
    r, g, b, a = bottom
    colour = mix((r, g, b), top, alpha) if a else top
    return colour + (int(round(a + (255 - a) * alpha)),)


# ---- caption bar: 64 x 24, active and inactive ----
def caption(_, row):
    top, bottom, line = ((SLATE_LIGHT, SLATE, HONEY) if row == 0 else ((128, 133, 144), (104, 109, 120), (196, 186, 164)))

    def pixel(x, y):
        if y >= 22:
            return line + (255,)
        if y == 0:
            return mix(top, (255, 255, 255), 0.25) + (255,)
        return mix(top, bottom, y / 21) + (255,)
    return pixel


# ---- frame: 16 x 16, edge 4 ----
def frame(_, row):
    edge, body = (SLATE_EDGE, SLATE) if row == 0 else (GREY_EDGE, GREY)

    def pixel(x, y):
        if x == 0 or y == 0 or x == 15 or y == 15:
            return edge + (255,)
        if x == 3 or y == 3 or x == 12 or y == 12:
            # a thin line of the tab band's honey runs round the client area
            return (HONEY if row == 0 else (200, 192, 176)) + (255,)
        return body + (255,)
    return pixel


# ---- caption buttons: 26 x 18; columns normal, hover, pressed, inactive; rows close,
# minimise, maximise, restore ----
def glyph(kind, x, y):
    cx, cy = x - 12.5, y - 8.5
    if kind == 0:
        return abs(abs(cx) - abs(cy)) < 0.9 and abs(cx) <= 4.2 and abs(cy) <= 4.2
    if kind == 1:
        return -4.5 <= cx <= 4.5 and 2.5 <= cy <= 4.0
    if kind == 2:
        box = -4.5 <= cx <= 4.5 and -4.0 <= cy <= 4.0
        inner = -3.3 <= cx <= 3.3 and -1.8 <= cy <= 2.8
        return box and not inner
    back = -2.5 <= cx <= 4.5 and -4.5 <= cy <= 2.0 and not (-1.5 <= cx <= 3.5 and -2.5 <= cy <= 1.0)
    front = -4.5 <= cx <= 2.5 and -1.5 <= cy <= 4.5 and not (-3.5 <= cx <= 1.5 and 0.5 <= cy <= 3.5)
    return back or front


def rounded(left, top, right, bottom, radius):
    """inside(px, py) of a rectangle with rounded corners."""
    def inside(px, py):
        if not (left <= px <= right and top <= py <= bottom):
            return False
        dx = max(left + radius - px, px - (right - radius), 0)
        dy = max(top + radius - py, py - (bottom - radius), 0)
        return dx * dx + dy * dy <= radius * radius
    return inside


def caption_button(state, kind):
    if kind == 0:
        faces = [None, (226, 74, 24), (168, 50, 14), None]
    else:
        faces = [None, (92, 100, 118), (30, 33, 40), None]
    ink = [(236, 238, 242), (255, 255, 255), (255, 255, 255), (206, 208, 214)][state]
    face = faces[state]

    def pixel(x, y):
        base = (0, 0, 0, 0)
        if face:
            inside = covered(rounded(1, 1, 25, 17, 3), x, y)
            if inside:
                base = face + (int(255 * inside),)
        amount = covered(lambda px, py: glyph(kind, px, py), x, y)
        if amount:
            base = over(ink, amount, base)
        return base
    return pixel


# ---- push button: 24 x 22; normal, hover, pressed, disabled, default; edge 3 ----
def push_button(_, row):
    top, bottom, border, inner = [
        ((255, 255, 255), (236, 232, 224), (160, 152, 138), None),
        ((255, 251, 240), (250, 228, 176), HONEY, None),
        ((236, 196, 110), (248, 222, 160), HONEY_DARK, None),
        ((246, 245, 242), (240, 238, 234), (204, 200, 194), None),
        ((255, 255, 255), (236, 232, 224), (204, 128, 16), (248, 216, 140)),
    ][row]

    def pixel(x, y):
        corner = (x in (0, 23)) and (y in (0, 21))
        if corner:
            return border + (90,)
        if x in (0, 23) or y in (0, 21):
            return border + (255,)
        if inner and (x in (1, 22) or y in (1, 20)):
            return inner + (255,)
        return mix(top, bottom, (y - 1) / 19) + (255,)
    return pixel


# ---- check box: 13 x 13; columns normal, hover, pressed, disabled; rows clear, ticked, mixed ----
BOX_BORDER = [(140, 132, 118), HONEY, HONEY_DARK, (200, 196, 190)]
BOX_FILL = [(255, 255, 255), (255, 248, 230), (250, 226, 168), (240, 238, 234)]


def tick(px, py):
    # two strokes: down from (3, 6.5) to (5.5, 9), then up to (10, 3.5)
    def near(ax, ay, bx, by, width):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return (px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2 <= width * width
    return near(3.2, 6.4, 5.6, 8.9, 1.05) or near(5.6, 8.9, 9.9, 3.6, 1.05)


def check_box(column, row):
    border, fill = BOX_BORDER[column], BOX_FILL[column]
    ink = (170, 166, 160) if column == 3 else INK

    def pixel(x, y):
        if x in (0, 12) or y in (0, 12):
            return border + (255,)
        base = fill + (255,)
        if row == 1:
            amount = covered(tick, x, y)
            if amount:
                base = over(ink, amount, base)
        elif row == 2 and 3 <= x <= 9 and 3 <= y <= 9:
            base = (HONEY if column != 3 else (210, 204, 194)) + (255,)
        return base
    return pixel


def radio_button(column, row):
    border, fill = BOX_BORDER[column], BOX_FILL[column]
    ink = (170, 166, 160) if column == 3 else INK

    def pixel(x, y):
        outer = covered(lambda px, py: (px - 6.5) ** 2 + (py - 6.5) ** 2 <= 6.5 ** 2, x, y)
        inner = covered(lambda px, py: (px - 6.5) ** 2 + (py - 6.5) ** 2 <= 5.4 ** 2, x, y)
        if not outer:
            return (0, 0, 0, 0)
        base = border + (int(255 * outer),)
        if inner:
            base = over(fill, inner, base)
        if row == 1:
            dot = covered(lambda px, py: (px - 6.5) ** 2 + (py - 6.5) ** 2 <= 2.7 ** 2, x, y)
            if dot:
                base = over(ink, dot, base)
        return base
    return pixel


# ---- scroll arrows: 16 x 16; columns normal, hover, pressed, disabled; rows up, down, left,
# right ----
ARROW_FACE = [(240, 236, 228), (250, 228, 176), HONEY_DARK, (240, 238, 234)]
ARROW_BORDER = [(180, 172, 158), HONEY, HONEY_DARK, (214, 210, 204)]
ARROW_INK = [INK, INK, (255, 255, 255), (180, 176, 170)]


def arrow_glyph(direction, px, py):
    # a triangle of 8 x 4 pixels about the cell's middle, pointing the arrow's way
    along, across = {0: (8 - py, px - 8), 1: (py - 8, px - 8), 2: (8 - px, py - 8), 3: (px - 8, py - 8)}[direction]
    return -2.0 <= along <= 2.0 and abs(across) <= (2.0 - along)


def scroll_arrow(column, row):
    face, border, ink = ARROW_FACE[column], ARROW_BORDER[column], ARROW_INK[column]

    def pixel(x, y):
        if x in (0, 15) or y in (0, 15):
            base = border + (255,)
        else:
            base = face + (255,)
        amount = covered(lambda px, py: arrow_glyph(row, px, py), x, y)
        if amount:
            base = over(ink, amount, base)
        return base
    return pixel


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    pictures = {
        "caption.bmp": grid(64, 24, 1, 2, caption),
        "frame.bmp": grid(16, 16, 1, 2, frame),
        "caption_buttons.bmp": grid(26, 18, 4, 4, caption_button),
        "push_button.bmp": grid(24, 22, 1, 5, push_button),
        "check_box.bmp": grid(13, 13, 4, 3, check_box),
        "radio_button.bmp": grid(13, 13, 4, 2, radio_button),
        "scroll_arrows.bmp": grid(16, 16, 4, 4, scroll_arrow),
    }
    for name, data in pictures.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
