#!/usr/bin/env python3
"""Draws the program's own images and icons into the given folder.

Every picture is made here from code; nothing is taken from elsewhere.
"""
import math
import struct
import sys
import zlib
from pathlib import Path


def png(width, height, pixel):
    """A 32-bit RGBA PNG whose pixel(x, y) gives (r, g, b, a)."""
    rows = b"".join(
        b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)
    )

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def hive_icon(x, y):
    # an amber hexagon on a dark ring: the program's mark
    cx, cy = x - 15.5, y - 15.5
    inside = abs(cy) <= 13 and abs(cx) * 0.866 + abs(cy) * 0.5 <= 12
    if not inside:
        return (0, 0, 0, 0)
    edge = abs(cy) > 11 or abs(cx) * 0.866 + abs(cy) * 0.5 > 10
    return (60, 40, 10, 255) if edge else (240, 170, 30, 255)


# ---- the shell's images ----
def main_background(x, y):
    # the main window: a dark title strip, a honey band behind the tabs, a light page area
    if y < 30:
        return (44, 48, 56, 255)
    if y < 120:
        shade = 70 + (y - 30) // 6
        return (shade, shade + 6, shade + 16, 255)
    if y < 200:
        return (236, 178, 52, 255) if y < 124 or y > 196 else (250, 244, 230, 255)
    if 40 <= x < 760 and 200 <= y < 556:
        return (255, 255, 255, 255)
    return (232, 234, 238, 255)


def ico(size, pixel):
    """An icon file holding one PNG image."""
    image = png(size, size, pixel)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


# ---- controls: buttons, message box, state bars and the animation strip ----

def face(width, height, top, bottom, border):
    """A rounded button face with a vertical gradient and a one-pixel border."""
    def pixel(x, y):
        corner = (x in (0, width - 1)) and (y in (0, height - 1))
        if corner:
            return (0, 0, 0, 0)
        if x in (0, width - 1) or y in (0, height - 1):
            return border + (255,)
        t = y / max(1, height - 1)
        return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
    return pixel


def close_face(width, height, top, bottom, cross):
    base = face(width, height, top, bottom, (60, 60, 60))

    def pixel(x, y):
        cx, cy = x - width // 2, y - height // 2
        if abs(cx) <= 4 and abs(cy) <= 4 and (abs(cx - cy) <= 0 or abs(cx + cy) <= 0):
            return cross + (255,)
        return base(x, y)
    return pixel


def bar(r, g, b):
    return lambda x, y: (r, g, b, 255)


def box_background(x, y):
    # a dark title band over a light body, framed
    if x in (0, 281) or y in (0, 186):
        return (90, 90, 90, 255)
    if y < 30:
        return (52, 58, 70, 255)
    return (246, 246, 246, 255)


def question_mark(x, y):
    # a blue disc with a white bar and dot
    cx, cy = x - 19, y - 16
    if cx * cx + cy * cy > 15 * 15:
        return (0, 0, 0, 0)
    if abs(cx) <= 2 and (-9 <= cy <= 3 or 6 <= cy <= 9):
        return (255, 255, 255, 255)
    return (40, 110, 200, 255)


def spinner_strip(x, y):
    # 12 frames of 16 x 16: frames 0-7 a dot running round a ring, 8-11 still pictures
    frame, fx = divmod(x, 16)
    cx, cy = fx - 7.5, y - 7.5
    ring = 20 <= cx * cx + cy * cy <= 56
    if frame < 8:
        import math
        angle = frame * math.pi / 4
        dx, dy = cx - 5 * math.cos(angle), cy - 5 * math.sin(angle)
        if dx * dx + dy * dy <= 5:
            return (240, 120, 0, 255)
        return (200, 200, 200, 255) if ring else (0, 0, 0, 0)
    # 8 not done (grey), 9 done (green), 10 failed (red), 11 done with findings (amber)
    colours = [(120, 120, 120), (0, 150, 0), (220, 40, 20), (230, 170, 0)]
    return colours[frame - 8] + (255,) if cx * cx + cy * cy <= 40 else (0, 0, 0, 0)


def prompt_picture(x, y):
    # the update prompt's mark: a blue disc with a white arrow down onto a line, what the
    # main window's update button shows
    cx, cy = x - 24.5, y - 24.5
    distance = (cx * cx + cy * cy) ** 0.5
    if distance > 24.5:
        return (0, 0, 0, 0)
    alpha = int(255 * min(1.0, 24.5 - distance + 0.5))
    shaft = abs(cx) <= 3 and 10 <= y <= 26
    head = 24 <= y <= 35 and abs(cx) <= 35 - y
    line = 37 <= y <= 39 and abs(cx) <= 11
    if shaft or head or line:
        return (255, 255, 255, 255)
    if distance > 22.5:
        return (28, 84, 160, alpha)
    return (40, 110, 200, alpha)


CONTROLS_IMAGES = {
    "close_normal.png": (44, 18, close_face(44, 18, (90, 96, 110), (60, 64, 76), (210, 210, 210))),
    "close_hover.png": (44, 18, close_face(44, 18, (200, 70, 60), (160, 40, 30), (255, 255, 255))),
    "close_pressed.png": (44, 18, close_face(44, 18, (130, 30, 20), (170, 50, 40), (255, 255, 255))),
    "state_green.png": (89, 6, bar(0, 170, 0)),
    "state_amber.png": (89, 6, bar(240, 170, 0)),
    "state_red.png": (89, 6, bar(230, 60, 20)),
    "box_picture.png": (38, 33, question_mark),
    "box_background.png": (282, 187, box_background),
    "spinner_strip.png": (192, 16, spinner_strip),
    "header_left.png": (3, 20, lambda x, y: (150, 150, 150, 255) if x == 0 else (236 - y * 2, 236 - y * 2, 236 - y * 2, 255)),
    "header_body.png": (1, 20, lambda x, y: (236 - y * 2, 236 - y * 2, 236 - y * 2, 255) if y < 19 else (170, 170, 170, 255)),
    "header_right.png": (3, 20, lambda x, y: (150, 150, 150, 255) if x == 2 else (236 - y * 2, 236 - y * 2, 236 - y * 2, 255)),
    "header_back.png": (2, 20, lambda x, y: (210, 214, 222, 255)),
    "progress_track.png": (8, 20, lambda x, y: (228, 230, 234, 255) if 0 < y < 19 else (180, 184, 190, 255)),
    "progress_frame.png": (400, 20, lambda x, y: (150, 154, 160, 255) if x in (0, 399) or y in (0, 19) else (228, 230, 234, 255)),
    "progress_end.png": (4, 20, lambda x, y: (150, 154, 160, 255) if x == 3 or y in (0, 19) else (228, 230, 234, 255)),
    "progress_bar.png": (8, 20, lambda x, y: (40, 160, 60, 255) if (x + y) % 8 < 6 else (70, 190, 90, 255)),
    "progress_marquee.png": (40, 16, lambda x, y: (40, 160, 60, 255)),
    "button_normal.png": (100, 30, face(100, 30, (80, 130, 200), (40, 80, 160), (20, 50, 110))),
    "button_hover.png": (100, 30, face(100, 30, (110, 170, 240), (60, 110, 200), (20, 50, 110))),
    "button_pressed.png": (100, 30, face(100, 30, (30, 60, 130), (60, 100, 180), (20, 50, 110))),
}


def status_icon(colour, cross):
    def pixel(x, y):
        cx, cy = x - 15, y - 11
        if cx * cx + cy * cy > 100:
            return (0, 0, 0, 0)
        if cross and (abs(cx - cy) <= 1 or abs(cx + cy) <= 1) and abs(cx) <= 5:
            return (255, 255, 255, 255)
        return colour + (255,)
    return pixel


CONTROLS_IMAGES.update({
    "vertical_frame.png": (34, 146, lambda x, y: (160, 160, 160, 255) if x in (0, 33) or y in (0, 145) else (238, 238, 238, 255)),
    "segment_green.png": (30, 10, bar(0, 160, 0)),
    "segment_red.png": (30, 10, bar(220, 40, 20)),
    "segment_amber.png": (30, 10, bar(240, 170, 0)),
    "icon_amber.png": (30, 23, status_icon((240, 170, 0), False)),
    "icon_red.png": (30, 23, status_icon((220, 40, 20), True)),
    "icon_green.png": (30, 23, status_icon((0, 160, 0), False)),
})


def download_arrow(x, y):
    # a green disc with a white check mark: the update dialog's "ready" and the scan
    # page's clean registry share this picture
    cx, cy = x - 19.5, y - 16
    if cx * cx + cy * cy > 15.5 * 15.5:
        return (0, 0, 0, 0)
    # the two strokes of the mark: down from (10, 16) to (17, 23), up to (29, 9)
    def near(x0, y0, x1, y1):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= 4.5
    if near(10, 16, 17, 23) or near(17, 23, 29, 9):
        return (255, 255, 255, 255)
    return (0, 150, 60, 255)


CONTROLS_IMAGES.update({
    "prompt_picture.png": (50, 50, prompt_picture),
    "download_picture.png": (40, 33, download_arrow),
})


GLYPHS = {
    "A": ".###.#...##...#######...##...##...#", "B": "####.#...##...#####.#...##...#####.",
    "C": ".###.#...##....#....#....#...#.###.", "D": "####.#...##...##...##...##...#####.",
    "E": "######....#....####.#....#....#####", "F": "######....#....####.#....#....#....",
    "G": ".###.#...##....#.####...##...#.####", "H": "#...##...##...#######...##...##...#",
    "I": ".###...#....#....#....#....#...###.", "J": "..###...#....#....#....##..#..##...",
    "K": "#...##..#.#.#..##...#.#..#..#.#...#", "L": "#....#....#....#....#....#....#####",
    "M": "#...###.###.#.##.#.##...##...##...#", "N": "#...##...###..##.#.##..###...##...#",
    "O": ".###.#...##...##...##...##...#.###.", "P": "####.#...##...#####.#....#....#....",
    "Q": ".###.#...##...##...##.#.##..#..##.#", "R": "####.#...##...#####.#.#..#..#.#...#",
    "S": ".#####....#.....###.....#....#####.", "T": "#####..#....#....#....#....#....#..",
    "U": "#...##...##...##...##...##...#.###.", "V": "#...##...##...##...##...#.#.#...#..",
    "W": "#...##...##...##.#.##.#.##.#.#.#.#.", "X": "#...##...#.#.#...#...#.#.#...##...#",
    "Y": "#...##...#.#.#...#....#....#....#..", "Z": "#####....#...#...#...#...#....#####",
    " ": "." * 35,
}


# The summary sections' titles, as each language's header images carry them
SUMMARY_TITLES = {
    1: ("USER PROFILE STABILITY", "SYSTEM OPTIMIZATION", "APPLICATION PERFORMANCE"),
    2: ("STABILIT\u00c9 DU PROFIL UTILISATEUR", "OPTIMISATION DU SYST\u00c8ME", "PERFORMANCES DES APPLICATIONS"),
    3: ("STABILIT\u00c4T DES BENUTZERPROFILS", "SYSTEMOPTIMIERUNG", "ANWENDUNGSLEISTUNG"),
    4: ("STABILIT\u00c0 DEL PROFILO UTENTE", "OTTIMIZZAZIONE DEL SISTEMA", "PRESTAZIONI DELLE APPLICAZIONI"),
}
# the marks an accented capital carries in the two rows above its letter
ACCENTS = {"\u00c9": ("E", "...#.", "..#.."), "\u00c8": ("E", ".#...", "..#.."),
           "\u00c0": ("A", ".#...", "..#.."), "\u00c4": ("A", ".#.#.", ".....")}
TITLE_LEFT, TITLE_TOP = 26, 11


def title_pixels(text):
    """The pixels of a header title from its letters' top left: 5 x 7 capitals, each stroke
    two pixels wide, accents in the two rows above."""
    pixels = set()
    for index, letter in enumerate(text):
        base, *marks = ACCENTS.get(letter, (letter,))
        rows = [GLYPHS[base][row * 5:row * 5 + 5] for row in range(7)]
        drawn = [(row - len(marks), line) for row, line in enumerate(marks)] + list(enumerate(rows))
        for row, line in drawn:
            for column, bit in enumerate(line):
                if bit == "#":
                    pixels.update({(index * 7 + column, row), (index * 7 + column + 1, row)})
    return pixels


def header_bar(hover, language, section):
    # the grey (or, hovered, bluish) bar of a summary section with its title
    title = title_pixels(SUMMARY_TITLES[language][section - 1])

    def pixel(x, y):
        if y in (0, 27) or x in (0, 465):
            return (170, 170, 176, 255)
        if (x - TITLE_LEFT, y - TITLE_TOP) in title:
            return (52, 56, 66, 255)
        shade = 226 - y
        return (shade - 20, shade - 5, shade + 20, 255) if hover else (shade, shade, shade, 255)
    return pixel


def arrow(open_):
    def pixel(x, y):
        inside = (y >= 3 and y <= 8 and abs(x - 5.5) <= (y - 2)) if open_ else (x >= 3 and x <= 8 and abs(y - 5.5) <= (x - 2))
        return (70, 70, 70, 255) if inside else (0, 0, 0, 0)
    return pixel


SUMMARY_BACKGROUNDS = {
    1: (1626, 1625, 1624, 1623, 1622, 1621),
    2: (1647, 1646, 1645, 1644, 1643, 1642),
    3: (1674, 1673, 1672, 1671, 1670, 1669),
    4: (1680, 1679, 1678, 1677, 1676, 1675),
}
for _language, _ids in SUMMARY_BACKGROUNDS.items():
    for _section in range(3):
        CONTROLS_IMAGES["summary_%d.png" % _ids[_section * 2]] = (466, 28, header_bar(False, _language, _section + 1))
        CONTROLS_IMAGES["summary_%d.png" % _ids[_section * 2 + 1]] = (466, 28, header_bar(True, _language, _section + 1))
CONTROLS_IMAGES.update({
    "summary_1627.png": (12, 12, arrow(True)),
    "summary_1628.png": (12, 12, arrow(False)),
    "summary_1632.png": (34, 18, lambda x, y: (255, 236, 220, 255) if 0 < x < 33 and 0 < y < 17 else (255, 150, 90, 255)),
    "summary_1630.png": (7, 7, lambda x, y: (0, 160, 0, 255)),
    "summary_1631.png": (7, 7, lambda x, y: (220, 40, 20, 255)),
    "summary_598.png": (7, 7, lambda x, y: (240, 170, 0, 255)),
})


def draw_controls_images(out):
    for name, (width, height, pixel) in CONTROLS_IMAGES.items():
        (out / name).write_bytes(png(width, height, pixel))


# ---- the scan pages: panels, buttons with their captions, tab buttons, report frames ----
# A 5 x 7 capital font of our own for the captions the pictures carry.
def caption_pixels(text, scale):
    """The set of pixels of a caption, from its top left corner, and its size."""
    pixels = set()
    for index, letter in enumerate(text):
        glyph = GLYPHS[letter]
        for row in range(7):
            for column in range(5):
                if glyph[row * 5 + column] == "#":
                    for dy in range(scale):
                        for dx in range(scale):
                            pixels.add((index * 6 * scale + column * scale + dx, row * scale + dy))
    return pixels, (len(text) * 6 - 1) * scale, 7 * scale


def captioned(base, width, height, text, colour, shadow, scale=2, left=None):
    """A face with its caption centred (or from left), with a one-pixel shadow."""
    pixels, cw, ch = caption_pixels(text, scale)
    x0 = (width - cw) // 2 if left is None else left
    y0 = (height - ch) // 2
    shadowed = {(x + 1, y + 1) for x, y in pixels}

    def pixel(x, y):
        if (x - x0, y - y0) in pixels:
            return colour + (255,)
        if shadow and (x - x0, y - y0) in shadowed:
            return shadow + (255,)
        return base(x, y)
    return pixel


def rounded_face(width, height, top, bottom, border, radius=6):
    """A face with rounded corners, a vertical gradient and a border."""
    def pixel(x, y):
        cx = radius - x if x < radius else (x - (width - 1 - radius) if x > width - 1 - radius else 0)
        cy = radius - y if y < radius else (y - (height - 1 - radius) if y > height - 1 - radius else 0)
        distance = (cx * cx + cy * cy) ** 0.5
        if distance > radius + 0.5:
            return (0, 0, 0, 0)
        if distance > radius - 0.7 or (cx == 0 and x in (0, width - 1)) or (cy == 0 and y in (0, height - 1)):
            return border + (255,)
        t = y / max(1, height - 1)
        return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
    return pixel


def panel_shade(y):
    # the light grey of the scan pages' panel at row y, carried on below its 265 rows
    shade = 249 - y * 12 // 264
    return (shade, shade, shade, 255)


# the scan pages' panel ends above their lower frame (at 240): its bottom line is row 238 of
# its 265, the rows below it are the page's white
PANEL_BOTTOM = 238


def panel_column(x, y):
    # the light grey body of the panel behind the scan pages, 265 high
    if y > PANEL_BOTTOM:
        return (255, 255, 255, 255)
    if y == PANEL_BOTTOM:
        return (182, 181, 181, 255)
    if y == 0:
        return (200, 200, 200, 255)
    return panel_shade(y)


def report_frame():
    # the frame of the registry and drives reports, 561 x 332: a header bar, striped rows,
    # four columns and a line over the totals
    def pixel(x, y):
        if x in (0, 560) or y in (0, 331):
            return (182, 181, 181, 255)
        if 40 <= y < 68 and 14 <= x < 546:
            return (96, 104, 118, 255) if y in (40, 67) else (226, 230, 236, 255)
        if 14 <= x < 546 and (x in (14, 545) and 40 <= y < 318):
            return (200, 204, 210, 255)
        if 68 <= y < 258 and 14 < x < 545:
            # the count columns wide enough for the longest header of any language
            if x in (240, 322, 434):
                return (220, 222, 226, 255)
            return (244, 246, 249, 255) if ((y - 68) // 14) % 2 else (255, 255, 255, 255)
        if y == 292 and 14 <= x < 546:
            return (150, 154, 160, 255)
        if 292 < y < 318 and 14 < x < 545:
            return (248, 240, 226, 255)
        return (255, 255, 255, 255)
    return pixel


def tab_face(kind):
    # a tab on the report page's left edge, 147 x 68: 0 normal, 1 pressed or chosen, 2 hover
    def pixel(x, y):
        if y in (0, 67) or x == 0:
            return (182, 181, 181, 255)
        if kind == 1:
            if x < 6:
                return (236, 150, 30, 255)
            return (255, 255, 255, 255)
        if x == 146:
            return (182, 181, 181, 255)
        shade = 240 - y // 4
        if kind == 2:
            return (shade - 24, shade - 8, 255, 255)
        return (shade, shade, shade + 2, 255)
    return pixel


def details_background(x, y):
    # the scan details window, 748 x 490: a dark title band, a white body with a light rule
    # under the heading and a frame around the report (at 29, 86, 689 x 374)
    if x in (0, 747) or y in (0, 489):
        return (60, 74, 92, 255)
    if y < 30:
        shade = 10 - y // 3
        return (60 + shade, 74 + shade, 92 + shade, 255)
    if y == 30:
        return (236, 150, 30, 255)
    if y == 74 and 29 <= x < 718:
        return (220, 222, 226, 255)
    if x in (28, 718) and 85 <= y <= 460 or y in (85, 460) and 28 <= x <= 718:
        return (182, 181, 181, 255)
    return (255, 255, 255, 255)


SCAN_PAGES_IMAGES = {
    "panel_body.png": (1, 265, panel_column),
    "report_frame.png": (561, 332, report_frame()),
    "details_background.png": (748, 490, details_background),
}
# the scan buttons of each language: normal, hover, pressed
SCAN_CAPTIONS = {1: "SCAN NOW", 2: "ANALYSER", 3: "SCANNEN", 4: "SCANSIONA"}
BUTTON_FACES = {
    "scan": ((96, 180, 70), (40, 130, 30), (26, 90, 20)),
}
for _language in range(1, 5):
    for _kind, _captions, _width in (("scan", SCAN_CAPTIONS, 173),):
        top, bottom, border = BUTTON_FACES[_kind]
        lighter = tuple(min(255, c + 30) for c in top), tuple(min(255, c + 30) for c in bottom)
        faces = {
            "normal": rounded_face(_width, 50, top, bottom, border),
            "hover": rounded_face(_width, 50, lighter[0], lighter[1], border),
            "pressed": rounded_face(_width, 50, bottom, top, border),
        }
        for _face, base in faces.items():
            SCAN_PAGES_IMAGES["%s_%d_%s.png" % (_kind, _language, _face)] = (
                _width, 50, captioned(base, _width, 50, _captions[_language], (255, 255, 255), border))
# the report page's tabs of each language: current, history, current for files
TAB_CAPTIONS = {
    1: ("CURRENT", "HISTORY", "FILES"),
    2: ("ACTUEL", "HISTORIQUE", "FICHIERS"),
    3: ("AKTUELL", "VERLAUF", "DATEIEN"),
    4: ("ATTUALE", "CRONOLOGIA", "FILE"),
}
for _language, _names in TAB_CAPTIONS.items():
    for _tab, _caption in enumerate(_names):
        for _kind, _face in enumerate(("normal", "chosen", "hover")):
            colour = (60, 60, 60) if _kind != 1 else (200, 110, 10)
            SCAN_PAGES_IMAGES["tab_%d_%d_%s.png" % (_language, _tab, _face)] = (
                147, 68, captioned(tab_face(_kind), 147, 68, _caption, colour, None, 2, 16))


def draw_scan_pages_images(out):
    for name, (width, height, pixel) in SCAN_PAGES_IMAGES.items():
        (out / name).write_bytes(png(width, height, pixel))


def update_background(x, y):
    # the update dialog: a dark title strip over a light body
    if y < 30:
        return (44, 48, 56, 255)
    return (246, 246, 248, 255)


# ---- settings page: the tabs' pictures and the about picture (its row marks are bitmap 547) ----
def about_picture(x, y):
    # three hexagons of the program's mark
    for cx, cy in ((30, 30), (60, 30), (45, 56)):
        dx, dy = abs(x - cx), abs(y - cy)
        if dy <= 13 and dx * 0.866 + dy * 0.5 <= 13:
            edge = dy > 11 or dx * 0.866 + dy * 0.5 > 11
            return (60, 40, 10, 255) if edge else (240, 170, 30, 255)
    return (0, 0, 0, 0)


def settings_gear_mark(x, y):
    # a gear: a ring with eight teeth
    import math
    d = ((x - 11) ** 2 + (y - 12) ** 2) ** 0.5
    tooth = math.cos(math.atan2(y - 12, x - 11) * 8) > 0.3
    return 4 <= d <= 7.5 or (7.5 < d <= 10.5 and tooth)


def settings_ignored_mark(x, y):
    # three list lines crossed out
    line = 1 <= x <= 21 and y in (4, 5, 11, 12, 18, 19)
    return line or (abs(x - y) <= 1 and 0 <= x <= 22)


def settings_clock_mark(x, y):
    # a clock face at ten past three
    d = ((x - 11) ** 2 + (y - 12) ** 2) ** 0.5
    return 9 <= d <= 11 or (11 <= x <= 17 and y == 12) or (x == 11 and 5 <= y <= 12)


# language: the captions of the general, ignored-keys and schedule tabs
SETTINGS_TAB_CAPTIONS = {
    1: (("GENERAL", "SETTINGS"), ("IGNORED", "KEYS"), ("SCAN", "SCHEDULE")),
    2: (("OPTIONS",), ("IGNORER",), ("PLANIFIER",)),
    3: (("OPTIONEN",), ("IGNORIERT",), ("ZEITPLAN",)),
    4: (("OPZIONI",), ("IGNORATE",), ("PIANIFICA",)),
}


def draw_settings_images(out):
    (out / "settings_about.png").write_bytes(png(90, 86, about_picture))
    # the tabs look like the file cleaner's, with their caption by language
    marks = (settings_gear_mark, settings_ignored_mark, settings_clock_mark)
    for language, captions in SETTINGS_TAB_CAPTIONS.items():
        for kind, lines, mark in zip(("general", "ignored", "schedule"), captions, marks):
            for state in ("normal", "hover", "selected"):
                name = f"settings_tab_{kind}_{language}_{state}.png"
                (out / name).write_bytes(png(147, 68, fc_tab(lines, state, mark)))
# ---- the file cleaner page's images ----
# a 5 x 7 capital alphabet: the tab and button faces carry their caption in the picture
FC_GLYPHS = {
    "A": ("01110", "10001", "10001", "11111", "10001", "10001", "10001"),
    "B": ("11110", "10001", "10001", "11110", "10001", "10001", "11110"),
    "C": ("01110", "10001", "10000", "10000", "10000", "10001", "01110"),
    "D": ("11110", "10001", "10001", "10001", "10001", "10001", "11110"),
    "E": ("11111", "10000", "10000", "11110", "10000", "10000", "11111"),
    "F": ("11111", "10000", "10000", "11110", "10000", "10000", "10000"),
    "G": ("01110", "10001", "10000", "10111", "10001", "10001", "01111"),
    "H": ("10001", "10001", "10001", "11111", "10001", "10001", "10001"),
    "I": ("01110", "00100", "00100", "00100", "00100", "00100", "01110"),
    "K": ("10001", "10010", "10100", "11000", "10100", "10010", "10001"),
    "L": ("10000", "10000", "10000", "10000", "10000", "10000", "11111"),
    "M": ("10001", "11011", "10101", "10101", "10001", "10001", "10001"),
    "N": ("10001", "11001", "10101", "10011", "10001", "10001", "10001"),
    "O": ("01110", "10001", "10001", "10001", "10001", "10001", "01110"),
    "P": ("11110", "10001", "10001", "11110", "10000", "10000", "10000"),
    "Q": ("01110", "10001", "10001", "10001", "10101", "10010", "01101"),
    "R": ("11110", "10001", "10001", "11110", "10100", "10010", "10001"),
    "S": ("01111", "10000", "10000", "01110", "00001", "00001", "11110"),
    "T": ("11111", "00100", "00100", "00100", "00100", "00100", "00100"),
    "U": ("10001", "10001", "10001", "10001", "10001", "10001", "01110"),
    "V": ("10001", "10001", "10001", "10001", "10001", "01010", "00100"),
    "W": ("10001", "10001", "10001", "10101", "10101", "10101", "01010"),
    "X": ("10001", "10001", "01010", "00100", "01010", "10001", "10001"),
    "Y": ("10001", "10001", "01010", "00100", "00100", "00100", "00100"),
    "Z": ("11111", "00001", "00010", "00100", "01000", "10000", "11111"),
    " ": ("00000",) * 7,
}


def accented_rows(letter, glyphs):
    """The (row, pixels) of a capital, an accented one's marks in the two rows above it."""
    base, *marks = ACCENTS.get(letter, (letter,))
    rows = glyphs.get(base, glyphs[" "])
    return [(row - len(marks), line) for row, line in enumerate(marks)] + list(enumerate(rows))


def fc_text_mask(lines, width, height, scale, gap=4, glyphs=None, pitch=None):
    """The set of pixels of capital text lines, each line centred, the block centred; pitch
    is the step from one letter to the next (six glyph columns unless given)."""
    glyphs = glyphs or FC_GLYPHS
    pitch = pitch or 6 * scale
    on = set()
    line_height = 7 * scale + gap
    top = (height - line_height * len(lines) + gap) // 2
    for index, line in enumerate(lines):
        text_width = len(line) * pitch - (pitch - 5 * scale)
        left = (width - text_width) // 2
        for position, letter in enumerate(line):
            for gy, row in accented_rows(letter, glyphs):
                for gx, bit in enumerate(row):
                    if bit in "1#":
                        for sy in range(scale):
                            for sx in range(scale):
                                on.add((left + position * pitch + gx * scale + sx,
                                        top + index * line_height + gy * scale + sy))
    return on


def fc_tab(lines, state, mark):
    """A tab face: grey (normal), blue (hover), white with a honey edge (pressed or
    selected); a small picture of what the view holds on the left."""
    width, height = 147, 68
    text = fc_text_mask(lines, width - 40, height, 1)
    backs = {"normal": ((236, 236, 238), (214, 215, 220)), "hover": ((226, 236, 250), (196, 214, 240)),
             "selected": ((255, 255, 255), (250, 246, 236))}
    top, bottom = backs[state]

    def pixel(x, y):
        if y == height - 1 or (state != "selected" and x == width - 1):
            return (181, 181, 182, 255)
        if state == "selected" and x < 4:
            return (236, 178, 52, 255)
        if (x - 40, y) in text:
            return (40, 60, 90, 255) if state != "selected" else (30, 30, 30, 255)
        if mark(x - 10, y - 22):
            return (236, 178, 52, 255) if state == "selected" else (120, 130, 150, 255)
        t = y / (height - 1)
        return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
    return pixel


def fc_drive_mark(x, y):
    return 0 <= x < 22 and 6 <= y < 18 and (y in (6, 17) or x in (0, 21) or (y == 13 and 15 <= x < 19))


def fc_mask_mark(x, y):
    return 2 <= x < 18 and 0 <= y < 24 and (x in (2, 17) or y in (0, 23) or (y in (6, 11, 16) and 5 <= x < 15))


def fc_exclusion_mark(x, y):
    d = ((x - 11) ** 2 + (y - 11) ** 2) ** 0.5
    return 9 <= d <= 11.5 or (abs(x - y) <= 1 and d < 10)


def fc_clean_face(lines, state):
    width, height = 166, 50
    text = fc_text_mask(lines, width, height, 2)
    top, bottom = {"normal": ((118, 190, 70), (60, 140, 30)), "hover": ((140, 210, 90), (80, 160, 40)),
                   "pressed": ((60, 140, 30), (100, 170, 60))}[state]

    def pixel(x, y):
        corner = min(x, width - 1 - x) + min(y, height - 1 - y)
        if corner < 3:
            return (0, 0, 0, 0)
        if x in (0, width - 1) or y in (0, height - 1) or corner < 4:
            return (40, 90, 20, 255)
        if (x + (1 if state == "pressed" else 0), y - (1 if state == "pressed" else 0)) in text:
            return (255, 255, 255, 255)
        t = y / (height - 1)
        return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
    return pixel


def fc_magnifier(x, y):
    # the results picture: a lens over a page
    d = ((x - 16) ** 2 + (y - 16) ** 2) ** 0.5
    if 10 <= d <= 13:
        return (60, 90, 140, 255)
    if d < 10:
        return (210, 228, 250, 255)
    if x > 24 and y > 24 and abs(x - y) <= 2 and x < 38:
        return (90, 70, 40, 255)
    return (0, 0, 0, 0)


# The tool pages' frame, drawn in page pixels: 603 at (147, 3), the panel's edges 559 and 561
# at (156, 12) and (695, 12), strip 605 tiled over (159, 0, 536 x 277). The frame holds an inner
# panel (156..698 across, 12..325 down) in the page's own light colour, so the strip and the
# edges, which stop at y 277, blend with the frame below them. The edges also close the scan
# pages' panel (557 between them), so they keep its colours and are clear where they may lie
# over either background.
FRAME_LINE = (182, 181, 181, 255)
FRAME_TOP_LINE = (200, 200, 200, 255)
# the settings page paints its radio and day boxes in this colour (0xFDFCFA)
FRAME_BODY = (250, 252, 253, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def page_frame(x, y):
    # 561 x 332, the report frame's size: its outline, a white margin and the inner panel
    if x in (0, 560) or y in (0, 331):
        return FRAME_LINE
    left, top, right, bottom = 9, 9, 551, 322
    if not (left <= x <= right and top <= y <= bottom):
        return WHITE
    if x in (left, right) and y in (top, bottom):
        return WHITE
    if y == top:
        return FRAME_TOP_LINE
    if x in (left, right) or y == bottom:
        return FRAME_LINE
    if x in (left + 1, right - 1):
        return panel_shade(y - top)
    return FRAME_BODY


def page_strip(x, y):
    # 1 x 277: the frame's column under it, from the page's top (the frame starts at row 3)
    return page_frame(12, y - 3) if y >= 3 else WHITE


def panel_left_edge(x, y):
    # 4 x 265: the side line in the last column; the rest lets the page show through
    if x == 3 and 0 < y < PANEL_BOTTOM:
        return FRAME_LINE
    return CLEAR


def panel_right_edge(x, y):
    # 4 x 265: the panel's light grey next to the side line in the last column; the first two
    # columns let the panel under them show
    if x == 3:
        return FRAME_LINE if 0 < y < PANEL_BOTTOM else CLEAR
    if y > PANEL_BOTTOM:
        return CLEAR
    if x == 2:
        if y == 0:
            return FRAME_TOP_LINE
        if y == PANEL_BOTTOM:
            # half the bottom line: a soft corner on white, almost nothing on the frame's panel
            return FRAME_LINE[:3] + (115,)
        return panel_shade(y)
    return CLEAR


def fc_kept_face(x, y):
    # the final view's face when something stayed: an amber triangle with a dark mark, as
    # large as the green disc it stands for
    cx = x - 19.5
    if y < 1 or y > 31 or abs(cx) > (y - 1) * 0.66:
        return (0, 0, 0, 0)
    if abs(cx) <= 1.5 and (9 <= y <= 22 or 25 <= y <= 28):
        return (60, 40, 10, 255)
    return (240, 170, 30, 255)


# id: (width, height, pixel) of every PNG of the page
FC_IMAGES = {
    603: (561, 332, page_frame),
    559: (4, 265, panel_left_edge),
    605: (1, 277, page_strip),
    561: (4, 265, panel_right_edge),
    581: (41, 41, fc_magnifier),
    1765: (40, 33, fc_kept_face),
}
FC_TABS = {
    # language: (captions of the three tabs, ids per tab: normal, pressed/selected, hover)
    1: ((("DRIVES", "TO SCAN"), ("FILES", "TO FIND"), ("EXCLUSION", "LIST")),
        ((707, 711, 705), (723, 703, 721), (717, 719, 714)), ("CLEAN",), (596, 594, 592)),
    2: ((("DISQUES",), ("FICHIERS",), ("EXCLUSIONS",)),
        ((1426, 1427, 1425), (1432, 1424, 1431), (1429, 1430, 1428)), ("NETTOYER",), (1635, 1634, 1633)),
    3: ((("LAUFWERKE",), ("DATEIEN",), ("AUSNAHMEN",)),
        ((1565, 1566, 1564), (1571, 1563, 1570), (1568, 1569, 1567)), ("BEREINIGEN",), (1638, 1637, 1636)),
    4: ((("UNIT\u00c0",), ("FILE",), ("ESCLUSIONI",)),
        ((1467, 1468, 1469), (1470, 1471, 1472), (1473, 1474, 1475)), ("PULISCI",), (1641, 1640, 1639)),
}
for _captions, _tab_ids, _clean, _clean_ids in FC_TABS.values():
    for _lines, (_normal, _selected, _hover), _mark in zip(_captions, _tab_ids,
                                                          (fc_drive_mark, fc_mask_mark, fc_exclusion_mark)):
        FC_IMAGES[_normal] = (147, 68, fc_tab(_lines, "normal", _mark))
        FC_IMAGES[_selected] = (147, 68, fc_tab(_lines, "selected", _mark))
        FC_IMAGES[_hover] = (147, 68, fc_tab(_lines, "hover", _mark))
    for _state, _id in zip(("normal", "hover", "pressed"), _clean_ids):
        FC_IMAGES[_id] = (166, 50, fc_clean_face(_clean, _state))


def fc_tick_boxes():
    """Bitmap 547: two 14 x 13 boxes side by side, ticked and empty, on white (the mask)."""
    width, height = 28, 13

    def pixel(x, y):
        box, bx = divmod(x, 14)
        if bx < 1 or bx > 13 or y < 0 or y > 12:
            return (255, 255, 255)
        if bx in (1, 13) or y in (0, 12):
            return (90, 90, 100)
        if box == 0 and ((3 <= bx <= 6 and abs(y - (bx + 3)) <= 1) or (6 <= bx <= 11 and abs(y - (15 - bx)) <= 1)):
            return (30, 130, 30)
        return (250, 250, 250)
    rows = b""
    stride = (width * 3 + 3) // 4 * 4
    for y in range(height - 1, -1, -1):
        row = b"".join(bytes(reversed(pixel(x, y))) for x in range(width))
        rows += row + b"\0" * (stride - width * 3)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 14 + 40) + header + rows


def draw_file_cleaner_images(out):
    for number, (width, height, pixel) in FC_IMAGES.items():
        (out / ("fc_%d.png" % number)).write_bytes(png(width, height, pixel))
    (out / "fc_tick_boxes.bmp").write_bytes(fc_tick_boxes())


# ---- the backup and restore page: the tab faces of each language ----
# the file cleaner's capitals, with a wider hyphen
BR_GLYPHS = dict(FC_GLYPHS, **{"-": ("00000", "00000", "00000", "11111", "00000", "00000", "00000")})
BR_TABS = {
    # language: (resource ids normal, selected, hover) and caption lines of each tab
    "en": (((595, 597, 593), ("BACKUP",)), ((601, 591, 599), ("RESTORE",)),
           ((618, 620, 616), ("RESTORE", "POINT"))),
    "fr": (((1441, 1442, 1440), ("SAUVEGARDE",)), ((1444, 1439, 1443), ("RESTAURER",)),
           ((1446, 1447, 1445), ("POINT DE", "RESTAURATION"))),
    "de": (((1580, 1581, 1579), ("SICHERUNG",)), ((1583, 1578, 1582), ("WIEDER-", "HERSTELLEN")),
           ((1585, 1586, 1584), ("WIEDERHER-", "STELLPUNKT"))),
    "it": (((1482, 1483, 1484), ("BACKUP",)), ((1485, 1486, 1487), ("RIPRISTINO",)),
           ((1488, 1489, 1490), ("PUNTO DI", "RIPRISTINO"))),
}
BR_TAB_NAMES = ("backup", "restore", "points")


# the least room a caption leaves on either side of the tab
BR_CAPTION_MARGIN = 6


def br_caption_mask(lines, width, height, scale):
    """The set of pixels the caption lines cover, centred in the face; a line that would
    come nearer the tab's sides than the margin has its letters set closer."""
    widest = max(len(line) for line in lines)
    pitch = 6 * scale
    while pitch > 5 * scale + 1 and widest * pitch - (pitch - 5 * scale) > width - 2 * BR_CAPTION_MARGIN:
        pitch -= 1
    return fc_text_mask(lines, width, height, scale, 5, BR_GLYPHS, pitch)


# The backup page's tabs are 158 wide where the other pages' are 147: their last columns lie
# over the page frame's left side and show it as it is there, so the tab ends where the other
# pages' tabs do and the frame runs on beside it.
BR_TAB_WIDTH = 147
BR_TAB_LEFT = 2


def br_tab_face(lines, height, state, top):
    # normal: grey; hover: lighter with a honey edge; selected: white, joined to the page
    scale = 2 if max(len(line) for line in lines) <= 12 else 1
    caption = br_caption_mask(lines, BR_TAB_WIDTH, height, scale)

    def tab_pixel(x, y):
        if (x, y) in caption:
            return (60, 60, 60, 255) if state != "selected" else (180, 110, 0, 255)
        if state == "selected":
            if y in (0, height - 1) or x == 0:
                return (181, 181, 182, 255)
            return (255, 255, 255, 255)
        if x == BR_TAB_WIDTH - 1:
            return (181, 181, 182, 255)
        if state == "hover" and (y in (0, height - 1) or x in (0, BR_TAB_WIDTH - 2)):
            return (236, 178, 52, 255)
        shade = 232 - y // 4 if state == "normal" else 246 - y // 6
        return (shade, shade, shade + 2, 255)

    def pixel(x, y):
        if x < BR_TAB_WIDTH:
            return tab_pixel(x, y)
        # the frame at this place of the page (its picture stands at 147, 3)
        return page_frame(BR_TAB_LEFT + x - 147, top + y - 3)
    return pixel


def draw_backup_page_images(out):
    for language, tabs in BR_TABS.items():
        for name, (ids, lines) in zip(BR_TAB_NAMES, tabs):
            height = 75 if name == "points" else 68
            # the tabs' places on the page: (2, 3), (2, 70) and (2, 137)
            top = {"backup": 3, "restore": 70, "points": 137}[name]
            for state in ("normal", "selected", "hover"):
                (out / ("br_tab_%s_%s_%s.png" % (language, name, state))).write_bytes(
                    png(158, height, br_tab_face(lines, height, state, top)))


# ---- the application manager page: its tabs and the prompt picture (the page frame and the row
# ticks are the file cleaner's) ----
# the letters the file cleaner's alphabet (FC_GLYPHS) lacks
EXTRA_GLYPHS = {
    "J": ("00111", "00010", "00010", "00010", "00010", "10010", "01100"),
    "-": ("00000", "00000", "00000", "01110", "00000", "00000", "00000"),
}


def am_caption_mask(text, width, height):
    """Which pixels of a width x height area the caption covers, centred."""
    glyphs = dict(FC_GLYPHS, **EXTRA_GLYPHS)
    text = text.upper()
    scale = min(2.0, (width - 16) / (6 * len(text)))
    text_width, text_height = int(6 * len(text) * scale), int(7 * scale)
    left, top = (width - text_width) // 2, (height - text_height) // 2
    letters = [dict(accented_rows(letter, glyphs)) for letter in text]

    def covered(x, y):
        gx, gy = math.floor((x - left) / scale), math.floor((y - top) / scale)
        if x < left or gy >= 7 or gx >= 6 * len(text):
            return False
        index, column = divmod(gx, 6)
        row = letters[index].get(gy)
        return column < 5 and row is not None and row[column] in "1#"
    return covered


def am_tab_face(text, state):
    # 0 normal, 1 pressed or selected, 2 hover: a side tab with its caption drawn in
    width, height = 147, 68
    covered = am_caption_mask(text, width, height)

    def pixel(x, y):
        if y in (0, height - 1) or x == 0:
            return (182, 181, 181, 255)
        if covered(x, y):
            return (30, 70, 140, 255) if state == 1 else (70, 70, 70, 255)
        if state == 1:
            return (240, 170, 30, 255) if x < 6 else (255, 255, 255, 255)
        if x == width - 1:
            return (182, 181, 181, 255)
        shade = 238 - y // 4
        return (shade - 14, shade - 4, 255, 255) if state == 2 else (shade, shade, shade + 4, 255)
    return pixel


# per language: the tab captions and the image ids of (normal, pressed, hover) of both tabs
APP_MANAGER_TABS = {
    1: (("Uninstall", (635, 624, 632)), ("IE Plugins", (628, 630, 626))),
    2: (("D\u00e9sinstaller", (1438, 1433, 1437)), ("Modules IE", (1435, 1436, 1434))),
    3: (("Deinstallieren", (1577, 1572, 1576)), ("IE-Plug-ins", (1574, 1575, 1573))),
    4: (("Disinstalla", (1476, 1477, 1478)), ("Plug-in di IE", (1479, 1480, 1481))),
}


def warning_picture(x, y):
    # an amber triangle with a dark mark
    cx = x - 26
    if y < 2 or y > 36 or abs(cx) > (y - 2) * 0.75:
        return (0, 0, 0, 0)
    if abs(cx) <= 2 and (10 <= y <= 26 or 30 <= y <= 33):
        return (60, 40, 10, 255)
    return (240, 170, 30, 255)


def draw_app_manager_images(out):
    for language, tabs in APP_MANAGER_TABS.items():
        for text, ids in tabs:
            for state, image_id in enumerate(ids):
                (out / ("app_manager_%d.png" % image_id)).write_bytes(png(147, 68, am_tab_face(text, state)))
    (out / "app_manager_warning.png").write_bytes(png(53, 39, warning_picture))


# ---- the main window's tabs and buttons ----
# the file cleaner's capitals, one string of 7 rows of 5 columns per letter
MW_GLYPHS = {letter: "".join(rows) for letter, rows in FC_GLYPHS.items()}

# the tab captions by language, in the order scan, file cleaner, programs, backup, report
MW_TAB_CAPTIONS = {
    "English": ("SCAN", "CLEANER", "PROGRAMS", "BACKUP", "REPORT"),
    "French": ("ANALYSE", "NETTOYAGE", "PROGRAMMES", "SAUVEGARDE", "RAPPORT"),
    "German": ("SCAN", "BEREINIGEN", "PROGRAMME", "SICHERUNG", "BERICHT"),
    "Italian": ("SCANSIONE", "PULIZIA", "PROGRAMMI", "BACKUP", "RAPPORTO"),
}
# the image ids (normal, pressed, hover, selected) of each tab and language, as the main
# window loads them
MW_TAB_IMAGE_IDS = {
    "English": ((121, 122, 120, 134), (132, 133, 130, 131), (124, 125, 123, 135), (127, 128, 126, 136),
                (118, 119, 117, 137)),
    "French": ((771, 772, 770, 783), (781, 782, 779, 780), (774, 775, 773, 784), (777, 778, 776, 785),
               (768, 769, 767, 786)),
    "German": ((897, 898, 896, 899), (902, 903, 900, 901), (885, 886, 884, 887), (889, 890, 888, 891),
               (893, 894, 892, 895)),
    "Italian": ((1046, 1047, 1045, 1048), (1051, 1052, 1049, 1050), (1034, 1035, 1033, 1036),
                (1038, 1039, 1037, 1040), (1042, 1043, 1041, 1044)),
}
MW_TAB_WIDTH, MW_TAB_HEIGHT, MW_TAB_Y = 150, 60, 130
MW_TAB_X = (25, 175, 325, 475, 625)


def mw_caption_mask(text, width, height, scale, dx=0, dy=0):
    """The set of pixels the text covers, centred in width x height."""
    advance = 6 * scale
    left = (width - (len(text) * advance - scale)) // 2 + dx
    top = (height - 7 * scale) // 2 + dy
    lit = set()
    for index, letter in enumerate(text):
        rows = MW_GLYPHS[letter]
        for row in range(7):
            for column in range(5):
                if rows[row * 5 + column] == "1":
                    for sy in range(scale):
                        for sx in range(scale):
                            lit.add((left + index * advance + column * scale + sx, top + row * scale + sy))
    return lit


# (face top, face bottom, border, text) of the four tab states
MW_TAB_LOOKS = {
    "normal": ((78, 86, 102), (50, 56, 68), (34, 38, 46), (222, 224, 228)),
    "pressed": ((40, 44, 54), (60, 66, 78), (24, 26, 32), (200, 202, 206)),
    "hover": ((104, 114, 134), (70, 78, 94), (34, 38, 46), (255, 255, 255)),
    "selected": ((250, 198, 84), (226, 158, 36), (150, 100, 20), (52, 36, 8)),
}


def mw_tab_face(tab, state, text):
    top, bottom, border, ink = MW_TAB_LOOKS[state]
    shift = 1 if state == "pressed" else 0
    lit = mw_caption_mask(text, MW_TAB_WIDTH, MW_TAB_HEIGHT, 2, shift, shift + 1)
    x0 = MW_TAB_X[tab]

    def pixel(x, y):
        # outside the rounded face the window's background shows, so no pass leaves a trace
        rx = min(x, MW_TAB_WIDTH - 1 - x)
        ry = min(y, MW_TAB_HEIGHT - 1 - y)
        if rx < 4 and ry < 4 and (4 - rx) ** 2 + (4 - ry) ** 2 > 18:
            return main_background(x0 + x, MW_TAB_Y + y)
        if (x, y) in lit:
            return ink + (255,)
        if rx == 0 or ry == 0 or (rx < 4 and ry < 4 and (4 - rx) ** 2 + (4 - ry) ** 2 > 10):
            return border + (255,)
        if state == "selected" and y >= MW_TAB_HEIGHT - 5:
            return (150, 100, 20, 255)
        t = y / (MW_TAB_HEIGHT - 1)
        return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
    return pixel


def mw_over_background(left, top, picture):
    """An opaque button image: the window's background at its place, the picture over it."""
    def pixel(x, y):
        drawn = picture(x, y)
        if drawn is None:
            return main_background(left + x, top + y)
        return drawn
    return pixel


def mw_glow(width, height, colour, x, y):
    # the rounded highlight behind a hovered or pressed image button
    rx, ry = min(x, width - 1 - x), min(y, height - 1 - y)
    if rx < 3 and ry < 3 and (3 - rx) ** 2 + (3 - ry) ** 2 > 9:
        return None
    return colour + (255,)


def mw_help_picture(state):
    ring = (236, 178, 52) if state != "normal" else (214, 218, 226)
    highlight = {"normal": None, "hover": (96, 106, 124), "pressed": (40, 46, 58)}[state]
    mark = mw_caption_mask("?", 48, 30, 2) if "?" in MW_GLYPHS else set()

    def pixel(x, y):
        d = ((x - 23.5) ** 2 + (y - 14.5) ** 2) ** 0.5
        if d <= 12:
            if (x, y) in mark:
                return (44, 48, 56, 255)
            return ring + (255,)
        return mw_glow(48, 49, highlight, x, y) if highlight else None
    return pixel


def mw_update_picture(state):
    arrow_colour = (90, 200, 110) if state != "normal" else (140, 210, 150)
    highlight = {"normal": None, "hover": (96, 106, 124), "pressed": (40, 46, 58)}[state]

    def pixel(x, y):
        cx = x - 27.5
        # a tray under an arrow pointing down into it
        if 22 <= y <= 25 and abs(cx) <= 12:
            return (214, 218, 226, 255)
        if 18 <= y < 22 and 9 <= abs(cx) <= 12:
            return (214, 218, 226, 255)
        if 3 <= y < 12 and abs(cx) <= 3:
            return arrow_colour + (255,)
        if 12 <= y < 20 and abs(cx) <= 19 - y:
            return arrow_colour + (255,)
        return mw_glow(56, 49, highlight, x, y) if highlight else None
    return pixel


def mw_settings_picture(state):
    import math
    metal = (236, 178, 52) if state != "normal" else (214, 218, 226)
    highlight = {"normal": None, "hover": (96, 106, 124), "pressed": (40, 46, 58)}[state]

    def pixel(x, y):
        cx, cy = x - 30.5, y - 14.5
        d = math.hypot(cx, cy)
        tooth = (math.atan2(cy, cx) * 8 / math.pi) % 2 < 1
        if 4 <= d <= 9 or (9 < d <= 12 and tooth):
            return metal + (255,)
        return mw_glow(62, 49, highlight, x, y) if highlight else None
    return pixel


def mw_minimise_face(top, bottom, bar_colour):
    base = face(27, 18, top, bottom, (60, 60, 60))

    def pixel(x, y):
        if 12 <= y <= 13 and 8 <= x <= 18:
            return bar_colour + (255,)
        return base(x, y)
    return pixel


MW_GLYPHS["?"] = "01110100010000100010001000000000100"

MW_MAIN_BUTTONS = {
    # minimise at (720, 1): normal, hover, pressed
    535: (27, 18, mw_minimise_face((90, 96, 110), (60, 64, 76), (210, 210, 210))),
    533: (27, 18, mw_minimise_face((110, 120, 140), (80, 88, 104), (255, 255, 255))),
    537: (27, 18, mw_minimise_face((40, 44, 54), (60, 66, 78), (255, 255, 255))),
    # help (the menu of links) at (673, 45)
    540: (48, 49, mw_over_background(673, 45, mw_help_picture("normal"))),
    538: (48, 49, mw_over_background(673, 45, mw_help_picture("hover"))),
    542: (48, 49, mw_over_background(673, 45, mw_help_picture("pressed"))),
    # update at (618, 45)
    589: (56, 49, mw_over_background(618, 45, mw_update_picture("normal"))),
    587: (56, 49, mw_over_background(618, 45, mw_update_picture("hover"))),
    585: (56, 49, mw_over_background(618, 45, mw_update_picture("pressed"))),
    # settings at (718, 45)
    663: (62, 49, mw_over_background(718, 45, mw_settings_picture("normal"))),
    660: (62, 49, mw_over_background(718, 45, mw_settings_picture("hover"))),
    657: (62, 49, mw_over_background(718, 45, mw_settings_picture("pressed"))),
}


def draw_main_window_images(out):
    for language, tabs in MW_TAB_IMAGE_IDS.items():
        for tab, ids in enumerate(tabs):
            for state, image_id in zip(("normal", "pressed", "hover", "selected"), ids):
                picture = mw_tab_face(tab, state, MW_TAB_CAPTIONS[language][tab])
                (out / ("tab_%d.png" % image_id)).write_bytes(png(MW_TAB_WIDTH, MW_TAB_HEIGHT, picture))
    for image_id, (width, height, pixel) in MW_MAIN_BUTTONS.items():
        (out / ("main_%d.png" % image_id)).write_bytes(png(width, height, pixel))


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "hivekeeper.ico").write_bytes(ico(32, hive_icon))
    draw_controls_images(out)
    # the scan pages'
    draw_scan_pages_images(out)
    # the shell's images
    (out / "main_background.png").write_bytes(png(800, 600, main_background))
    draw_main_window_images(out)
    # the update dialog's
    (out / "update_background.png").write_bytes(png(540, 360, update_background))
    # the settings page's
    draw_settings_images(out)
    # the backup and restore page's
    draw_backup_page_images(out)
    # the file cleaner page's
    draw_file_cleaner_images(out)
    # the application manager's
    draw_app_manager_images(out)


if __name__ == "__main__":
    main()
