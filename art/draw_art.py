#!/usr/bin/env python3
"""Draws the game's three pictures as indexed PNGs: backdrop.png, bug.png and fried.png.

The PNGs in this folder are the sources that the build turns into data files; edit them in
any editor that keeps indexed colour. This script is how they were first drawn: running it
again overwrites them. It lays each picture out as a data file and asks zapnik-image to
decode that into a PNG with the default palette.

    python3 art/draw_art.py build/bin/zapnik-image [folder]
"""

import math
import os
import subprocess
import sys
import tempfile

# Colour numbers, as the default palette shows them.
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHT_GREY = range(8)
DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN, LIGHT_RED, LIGHT_MAGENTA, YELLOW, WHITE = range(8, 16)

# Where the backdrop sits on the screen, and the drift box that its zapper grid must cover
# (screen x 213-289; y 119-199, 87-134 or 49-59 by screen height).
BACKDROP_X = 150
GRID_LEFT, GRID_RIGHT = 50, 166      # picture columns of the mesh
GRID_TOP, GRID_BOTTOM = 44, 216      # picture rows of the mesh
WIRE_STEP, RING_STEP = 16, 1000         # spacing of its upright wires and of its rings


class Canvas:
    def __init__(self, width, height, colour=BLACK):
        self.width = width
        self.height = height
        self.rows = [bytearray([colour] * width) for _ in range(height)]

    def get(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.rows[y][x]
        return None

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, colour):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, colour)

    def sprite(self, x0, y0, rows, legend):
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch in legend:
                    self.put(x0 + dx, y0 + dy, legend[ch])


def layout(canvas):
    """The data file's bytes: header words, then each row as planes 3, 2, 1, 0."""
    w, h = canvas.width, canvas.height
    b = (w + 7) // 8
    out = bytearray([(w - 1) & 0xFF, (w - 1) >> 8, (h - 1) & 0xFF, (h - 1) >> 8])
    for row in canvas.rows:
        for plane in (3, 2, 1, 0):
            bits = bytearray(b)
            for x, c in enumerate(row):
                if (c >> plane) & 1:
                    bits[x // 8] |= 0x80 >> (x % 8)
            out += bits
    return bytes(out)


class Random:
    """A small fixed generator, so that every run draws the same stars."""

    def __init__(self, seed):
        self.state = seed

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 8) % n


# ---------------------------------------------------------------- the backdrop

WIDTH, HEIGHT = 288, 340
POLE_X = 184          # left column of the hook's pole (three columns wide)
HOUSE_LEFT, HOUSE_RIGHT, HOUSE_TOP = 202, 284, 252
MOON_X, MOON_Y, MOON_R = 244, 50, 15


DITHER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def halo(canvas, inside, reach, colour, strength):
    """A dithered glow on the black sky around the pixels for which inside(x, y) holds,
    thinning out with the distance from them."""
    near = {}
    for y in range(canvas.height):
        for x in range(canvas.width):
            if inside(x, y):
                near[(x, y)] = 0.0
    # distances by a two-pass chamfer over the picture
    far = reach + 1.0
    dist = [[0.0 if (x, y) in near else far for x in range(canvas.width)] for y in range(canvas.height)]
    steps = ((-1, 0, 1.0), (0, -1, 1.0), (-1, -1, 1.414), (1, -1, 1.414))
    for y in range(canvas.height):
        for x in range(canvas.width):
            for dx, dy, cost in steps:
                nx, ny = x + dx, y + dy
                if 0 <= nx < canvas.width and 0 <= ny < canvas.height:
                    dist[y][x] = min(dist[y][x], dist[ny][nx] + cost)
    for y in reversed(range(canvas.height)):
        for x in reversed(range(canvas.width)):
            for dx, dy, cost in steps:
                nx, ny = x - dx, y - dy
                if 0 <= nx < canvas.width and 0 <= ny < canvas.height:
                    dist[y][x] = min(dist[y][x], dist[ny][nx] + cost)
    for y in range(canvas.height):
        for x in range(canvas.width):
            d = dist[y][x]
            if 0 < d <= reach and canvas.get(x, y) == BLACK:
                if DITHER[y % 4][x % 4] < strength * (1 - d / reach) ** 1.3:
                    canvas.put(x, y, colour)


def stars(canvas, rng):
    """Stars and a faint band of the Milky Way, thinning towards the picture's sides so
    that the sky fades into the screen around it."""
    def free(x, y):
        return canvas.get(x, y) == BLACK and y < 262

    for _ in range(1800):
        x, y = rng.next(WIDTH), rng.next(262)
        along = (1.9 * x - y - 330) / 2.15  # distance from the band's middle line
        edge = min(x, WIDTH - 1 - x)
        if abs(along) < 30 - rng.next(22) and rng.next(30) < edge and free(x, y):
            canvas.put(x, y, BLUE if rng.next(3) else CYAN)
    for _ in range(800):
        x, y = rng.next(WIDTH), rng.next(262)
        edge = min(x, WIDTH - 1 - x)
        if rng.next(40) > edge or not free(x, y):
            continue
        kind = rng.next(100)
        if kind < 50:
            canvas.put(x, y, BLUE if y > 180 else LIGHT_BLUE)
        elif kind < 76:
            canvas.put(x, y, CYAN)
        elif kind < 94:
            canvas.put(x, y, WHITE)
        elif all(free(x + dx, y + dy) for dx in range(-2, 3) for dy in range(-2, 3)):
            # a bright star with four short rays
            canvas.put(x, y, WHITE)
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                canvas.put(x + dx, y + dy, LIGHT_CYAN)
            for dx, dy in ((2, 0), (-2, 0), (0, 2), (0, -2)):
                canvas.put(x + dx, y + dy, BLUE)


def moon(canvas):
    # a faint ring of moonlight, then the moon with its seas
    for y in range(MOON_Y - 30, MOON_Y + 31):
        for x in range(MOON_X - 30, MOON_X + 31):
            d = math.hypot(x - MOON_X, y - MOON_Y)
            if MOON_R + 1 < d < MOON_R + 9 and (x + y) % 2 == 0 and d < MOON_R + 3 + ((x * 7 + y * 3) % 5):
                canvas.put(x, y, BLUE)
    canvas.disc(MOON_X, MOON_Y, MOON_R + 0.5, LIGHT_CYAN)
    canvas.disc(MOON_X - 1.5, MOON_Y - 1.5, MOON_R - 1.5, WHITE)
    for cx, cy, r in ((234, 42, 4.5), (246, 53, 3.5), (243, 38, 2.2), (232, 56, 2.5), (250, 44, 1.5)):
        canvas.disc(cx, cy, r, LIGHT_CYAN)
    for cx, cy in ((236, 44), (247, 55)):
        canvas.put(cx, cy, CYAN)


def hook(canvas):
    """The garden hook the zapper hangs from: a pole, a bend and an arm."""
    # pole, lit from the moon on its right side
    for y in range(30, HEIGHT):
        canvas.put(POLE_X, y, BLUE)
        canvas.put(POLE_X + 1, y, BLUE)
        canvas.put(POLE_X + 2, y, LIGHT_BLUE if y % 3 else BLUE)
    # the bend: a quarter circle from the pole's top to the arm
    cx, cy, r = POLE_X - 20, 30, 20
    for step in range(0, 91):
        a = math.radians(step)
        for dr, colour in ((-1, LIGHT_BLUE if step % 3 else BLUE), (0, BLUE), (1, BLUE)):
            x = round(cx + (r + 1 + dr) * math.cos(a))
            y = round(cy - (r + 1 + dr) * math.sin(a))
            canvas.put(x, y, colour)
    # the arm and its curled end
    for x in range(104, cx + 1):
        canvas.put(x, 8, LIGHT_BLUE if x % 3 else BLUE)
        canvas.put(x, 9, BLUE)
        canvas.put(x, 10, BLUE)
    for x, y in ((103, 9), (102, 10), (102, 11), (103, 12), (104, 12)):
        canvas.put(x, y, LIGHT_BLUE)
    # the chain down to the zapper's ring
    for y in range(11, 20):
        canvas.put(108, y, CYAN if y % 3 else LIGHT_CYAN)
        if y % 3 == 0:
            canvas.put(107, y, CYAN)
            canvas.put(109, y, CYAN)


def zapper(canvas):
    left, right = GRID_LEFT, GRID_RIGHT
    centre = (left + right) // 2
    # hanging ring
    for x, y in ((106, 21), (107, 20), (108, 20), (109, 20), (110, 21), (106, 22), (110, 22)):
        canvas.put(x, y, LIGHT_CYAN)
    # the roof: a dome lit by the moon from the upper right, with ribs
    rx, ry, base = (right - left) / 2 + 9, 17, 41
    for y in range(base - ry, base + 1):
        for x in range(left - 12, right + 13):
            u, v = (x - centre) / rx, (y - base) / ry
            if u * u + v * v > 1:
                continue
            light = u * 0.8 - v * 0.5  # facing the moon
            edge = u * u + v * v > 0.78
            colour = DARK_GREY
            if (x - centre) % 13 == 0:
                colour = BLUE
            if edge:
                colour = LIGHT_CYAN if light > 0.55 else CYAN if light > 0.1 else BLUE
            elif light > 0.75:
                colour = CYAN
            canvas.put(x, y, colour)
    canvas.rect(left - 9, 41, right + 9, 44, DARK_GREY)
    canvas.rect(left - 9, 41, right + 9, 41, CYAN)
    canvas.rect(right + 4, 41, right + 9, 41, LIGHT_CYAN)
    canvas.rect(left - 9, 44, right + 9, 44, BLUE)
    # the lamp on the roof: it flashes with every zap
    canvas.rect(centre - 3, 23, centre + 3, 25, YELLOW)
    canvas.rect(centre - 2, 22, centre + 2, 22, YELLOW)
    canvas.put(centre - 1, 23, WHITE)

    # inside the cage: two glowing tubes in the dark
    top, bottom = GRID_TOP, GRID_BOTTOM
    tubes = (centre - 29, centre + 29)
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            d = min(abs(x - t) for t in tubes)
            t = DITHER[y % 4][x % 4]
            if y < top + 4 or y > bottom - 4:
                c = MAGENTA if d <= 3 else (BLUE if d < 12 and t < 8 else BLACK)
            elif d <= 1:
                c = WHITE
            elif d <= 3:
                c = LIGHT_CYAN
            elif d <= 5:
                c = LIGHT_BLUE
            elif d <= 9:
                c = LIGHT_BLUE if t < 16 * (1 - (d - 5) / 5) else BLUE
            elif d <= 15:
                c = BLUE
            elif d <= 24:
                c = BLUE if t < 16 * (1 - (d - 15) / 10) else BLACK
            else:
                c = BLACK
            canvas.put(x, y, c)

    # the mesh: a fine dark inner screen, and the live light grey wires in front of it
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if (x - left) % 4 == 0 or (y - top) % 12 == 0:
                canvas.put(x, y, DARK_GREY)
            if (x - left) % WIRE_STEP == 0 or (y - top) % RING_STEP == 0:
                canvas.put(x, y, LIGHT_GREY)

    # the cage's side posts, moonlit on the right
    for y in range(top, bottom + 1):
        canvas.rect(left - 4, y, left - 1, y, DARK_GREY)
        canvas.put(left - 4, y, BLUE)
        canvas.rect(right + 1, y, right + 4, y, DARK_GREY)
        canvas.put(right + 3, y, CYAN)
        canvas.put(right + 4, y, LIGHT_CYAN)

    # sparks crackling on the mesh, in the colour that flashes with every zap
    for sx, sy in ((60, 62), (150, 95), (97, 150), (121, 70), (57, 181), (160, 171), (110, 205), (80, 112)):
        for dx, dy in ((0, 0), (1, -1), (2, 0), (3, -1), (-1, 1), (-2, 1)):
            canvas.put(sx + dx, sy + dy, YELLOW)
        canvas.put(sx + 1, sy, WHITE)

    # the base: a tray that narrows downwards
    canvas.rect(left - 9, bottom + 1, right + 9, bottom + 4, DARK_GREY)
    canvas.rect(left - 9, bottom + 1, right + 9, bottom + 1, CYAN)
    canvas.rect(right + 4, bottom + 1, right + 9, bottom + 1, LIGHT_CYAN)
    for i, y in enumerate(range(bottom + 5, bottom + 12)):
        half = (right - left) // 2 + 6 - i * 6
        canvas.rect(centre - half, y, centre + half, y, DARK_GREY)
        canvas.put(centre + half, y, LIGHT_CYAN)
        canvas.put(centre + half - 1, y, CYAN)
        canvas.put(centre - half, y, BLUE)
    # tonight's catches lie in the tray
    for x in (70, 95, 101, 126, 148):
        canvas.put(x, bottom + 3, BLACK)
        canvas.put(x + 1, bottom + 3, BLACK)


def is_zapper(canvas, x, y):
    return GRID_LEFT - 12 <= x <= GRID_RIGHT + 12 and 20 <= y <= GRID_BOTTOM + 12 and canvas.get(x, y) != BLACK


def house(canvas):
    """A cottage beyond the garden, its windows still lit."""
    peak = (HOUSE_LEFT + HOUSE_RIGHT) // 2
    # chimney and its thin smoke
    canvas.rect(258, 214, 266, 240, RED)
    canvas.rect(257, 212, 267, 214, LIGHT_RED)
    for i in range(26):
        x = 263 + round(3 * math.sin(i / 3.0)) - i // 6
        canvas.put(x, 210 - i, BLUE if i % 2 else LIGHT_BLUE)
    # roof
    for y in range(HOUSE_TOP - 42, HOUSE_TOP + 1):
        half = (y - (HOUSE_TOP - 42)) * 1.1
        if half < 0.5:
            continue
        for x in range(int(peak - half), int(peak + half) + 1):
            shade = RED if (x + 2 * y) % 6 else MAGENTA
            canvas.put(x, y, shade)
        canvas.put(int(peak + half), y, LIGHT_RED)
        canvas.put(int(peak - half), y, MAGENTA)
    # walls
    canvas.rect(HOUSE_LEFT + 2, HOUSE_TOP + 1, HOUSE_RIGHT - 2, HEIGHT - 1, BLUE)
    for y in range(HOUSE_TOP + 1, HEIGHT):
        if y % 5 == 0:
            canvas.rect(HOUSE_LEFT + 2, y, HOUSE_RIGHT - 2, y, MAGENTA)
        canvas.put(HOUSE_RIGHT - 2, y, LIGHT_BLUE)
    # two lit windows with their crosses, and the door
    for wx in (HOUSE_LEFT + 10, HOUSE_LEFT + 50):
        canvas.rect(wx - 1, HOUSE_TOP + 11, wx + 20, HOUSE_TOP + 31, BROWN)
        canvas.rect(wx, HOUSE_TOP + 12, wx + 19, HOUSE_TOP + 30, YELLOW)
        canvas.rect(wx + 9, HOUSE_TOP + 12, wx + 10, HOUSE_TOP + 30, BROWN)
        canvas.rect(wx, HOUSE_TOP + 20, wx + 19, HOUSE_TOP + 21, BROWN)
        canvas.rect(wx, HOUSE_TOP + 31, wx + 20, HOUSE_TOP + 32, LIGHT_RED)
    canvas.rect(HOUSE_LEFT + 34, HOUSE_TOP + 20, HOUSE_LEFT + 45, HEIGHT - 1, BROWN)
    canvas.put(HOUSE_LEFT + 43, HOUSE_TOP + 45, YELLOW)


def fence(canvas):
    """Pickets along the front of the garden; the grass hides their feet."""
    for x0 in range(2, 168, 9):
        top = 282 + (x0 // 9) % 2
        canvas.rect(x0, top + 2, x0 + 4, HEIGHT - 1, BROWN)
        canvas.rect(x0 + 1, top, x0 + 3, top + 1, BROWN)
        canvas.put(x0 + 2, top - 1, BROWN)
        for y in range(top, HEIGHT):
            canvas.put(x0 + 4, y, RED)
    for y in (290, 291, 312, 313):
        for x in range(0, 172):
            if canvas.get(x, y) == BLACK:
                canvas.put(x, y, RED if y % 2 else BROWN)


CAT = [
    "..........o....o...",
    "..........oo..oO...",
    "..........o#oo#O...",
    "..........o####O...",
    ".........o#e##e#O..",
    ".........o######O..",
    "..........o####O...",
    "...........o##O....",
    "..........o###O....",
    ".........o#####O...",
    "........o#######O..",
    ".......o########O..",
    ".......o#########O.",
    ".......o#########O.",
    ".......o#########O.",
    ".......o#########O.",
    ".......o########O..",
    "........o#######O..",
    "......o..oooooOOO..",
    ".....o.............",
    "....o..............",
    "....o..............",
    "....o..............",
    ".....o.............",
]
def cat(canvas):
    """The neighbour's cat on the fence, watching the zapper; its eyes catch every flash."""
    canvas.sprite(8, 263, CAT, {"o": BLUE, "O": LIGHT_BLUE, "#": BLACK, "e": YELLOW})


def fireflies(canvas):
    for x, y in ((22, 244), (47, 262), (171, 228), (12, 205), (190, 186), (36, 150)):
        canvas.put(x, y, LIGHT_GREEN)
        canvas.put(x + 1, y, GREEN if y < 200 else LIGHT_GREEN)


def backdrop():
    canvas = Canvas(WIDTH, HEIGHT)
    rng = Random(1987)
    moon(canvas)
    stars(canvas, rng)
    house(canvas)
    fence(canvas)
    hook(canvas)
    zapper(canvas)
    halo(canvas, lambda x, y: is_zapper(canvas, x, y), 20, BLUE, 9)
    cat(canvas)
    fireflies(canvas)
    return canvas


# ---------------------------------------------------------------- the sprites

# Both sprites are XOR-put. The bug's top-right and bottom-left corners stay colour 0, so the
# fried check's probes there read the background under the bug.
BUG = [
    "...a........a...",
    "....a......a....",
    ".....a.ee.a.....",
    "......eHHe......",
    ".WWWW..bb..WWWW.",
    "WwwwwW.BB.WwwwwW",
    "WwvwwwWbbWwwwvwW",
    ".WwwwwwBBwwwwwW.",
    "..WWWwlbblwWWW..",
    "....l..BB..l....",
    "...l...bb...l...",
    ".......b........",
]
BUG_COLOURS = {"a": DARK_GREY, "e": LIGHT_RED, "H": RED, "W": LIGHT_CYAN, "w": CYAN, "v": WHITE,
               "b": BROWN, "B": LIGHT_RED, "l": DARK_GREY}

# The same insect, charred: blackened wings with burns, glowing body, sparks all round.
FRIED = [
    "..y.a......*.a..",
    "*....a....a....y",
    "....y.kCCk..*...",
    "......kHHk......",
    ".kkkk..rr..kkkk.",
    "kdrdkk.CC.kkrddk",
    "krdddrkrrkrdddrk",
    ".kdrdddCCdddrdk.",
    "..kkkdkrrkdkkk..",
    ".*..k..CC..k..y.",
    "...k...rr...k...",
    ".y.....r...*....",
]
FRIED_COLOURS = {"y": YELLOW, "*": WHITE, "a": DARK_GREY, "k": DARK_GREY, "H": RED, "r": RED,
                 "C": LIGHT_RED, "d": BROWN}


def sprite(rows, colours):
    canvas = Canvas(len(rows[0]), len(rows))
    canvas.sprite(0, 0, rows, colours)
    return canvas


def save(canvas, tool, path):
    with tempfile.TemporaryDirectory() as folder:
        data = os.path.join(folder, "picture.znk")
        with open(data, "wb") as out:
            out.write(layout(canvas))
        subprocess.run([tool, "decode", data, path], check=True)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    tool = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) == 3 else os.path.dirname(os.path.abspath(__file__))
    save(backdrop(), tool, os.path.join(folder, "backdrop.png"))
    save(sprite(BUG, BUG_COLOURS), tool, os.path.join(folder, "bug.png"))
    save(sprite(FRIED, FRIED_COLOURS), tool, os.path.join(folder, "fried.png"))


if __name__ == "__main__":
    main()
