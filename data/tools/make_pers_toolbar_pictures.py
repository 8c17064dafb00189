#!/usr/bin/env python3
"""Draws the 24 x 24 pictures of the perspective window's tool bars, one PNG
per button key on a transparent ground. Each picture is drawn four times as
large on a 24-unit grid and then scaled down, which smooths its edges.

Run from the repository root: python3 data/tools/make_pers_toolbar_pictures.py
Needs ImageMagick's convert."""
import math
import subprocess
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "program" / "toolbar" / "pers"

INK = "#2b3440"      # outlines
BLUE = "#2f6bc4"
DARKBLUE = "#1d4a8c"
PALE = "#b8d2f2"
CREAM = "#f5e6b4"
WALL = "#efe2c0"
RED = "#c8452e"
GREEN = "#3f9a48"
GREY = "#8c939c"
LIGHTGREY = "#d4d8de"
YELLOW = "#ffd23f"
WOOD = "#d7a466"


def poly(fill, stroke, width, *pts):
    coords = " ".join(f"{x},{y}" for x, y in pts)
    return f"fill {fill} stroke {stroke} stroke-width {width} polygon {coords}"


def line(stroke, width, *pts):
    coords = " ".join(f"{x},{y}" for x, y in pts)
    return f"fill none stroke {stroke} stroke-width {width} polyline {coords}"


def rect(fill, stroke, width, x1, y1, x2, y2):
    return f"fill {fill} stroke {stroke} stroke-width {width} rectangle {x1},{y1} {x2},{y2}"


def circle(fill, stroke, width, cx, cy, r):
    return f"fill {fill} stroke {stroke} stroke-width {width} circle {cx},{cy} {cx + r},{cy}"


def path(fill, stroke, width, d):
    return f"fill {fill} stroke {stroke} stroke-width {width} path '{d}'"


def head(colour, tip, towards, size=3.2):
    """A filled arrow head with its tip at `tip`, pointing away from `towards`."""
    dx, dy = tip[0] - towards[0], tip[1] - towards[1]
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    bx, by = tip[0] - ux * size, tip[1] - uy * size
    w = size * 0.62
    return poly(colour, "none", 0, tip, (round(bx - uy * w, 2), round(by + ux * w, 2)),
                (round(bx + uy * w, 2), round(by - ux * w, 2)))


def arrow(colour, width, a, b, size=3.2):
    """A line from a to b with a head at b."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = math.hypot(dx, dy)
    end = (round(b[0] - dx / n * size * 0.8, 2), round(b[1] - dy / n * size * 0.8, 2))
    return [line(colour, width, a, end), head(colour, b, a, size)]


def cube(x, y, s, d, front, top, side, stroke=INK, width=1.0):
    """A box seen from the front right: front square at (x, y) of side s, depth d."""
    return [
        poly(front, stroke, width, (x, y), (x + s, y), (x + s, y + s), (x, y + s)),
        poly(top, stroke, width, (x, y), (x + d, y - d), (x + s + d, y - d), (x + s, y)),
        poly(side, stroke, width, (x + s, y), (x + s + d, y - d), (x + s + d, y + s - d), (x + s, y + s)),
    ]


def checker(x, y, size, n, dark, light):
    cell = size / n
    steps = [rect(light, "none", 0, x, y, x + size, y + size)]
    for i in range(n):
        for j in range(n):
            if (i + j) % 2 == 0:
                steps.append(rect(dark, "none", 0, x + i * cell, y + j * cell, x + (i + 1) * cell, y + (j + 1) * cell))
    steps.append(rect("none", INK, 0.7, x, y, x + size, y + size))
    return steps


def magnifier(sign):
    steps = [line(INK, 3.2, (15, 15), (21, 21)),
             circle(PALE, BLUE, 2.0, 10, 10, 6.5),
             line(DARKBLUE, 2.0, (7, 10), (13, 10))]
    if sign == "+":
        steps.append(line(DARKBLUE, 2.0, (10, 7), (10, 13)))
    return steps


def crescent():
    # Outer disc minus an inner disc, through the two points where they cross.
    (ax, ay, ar), (bx, by, br) = (11.0, 13.0, 8.5), (15.5, 9.0, 7.0)
    d = math.hypot(bx - ax, by - ay)
    a = (ar * ar - br * br + d * d) / (2 * d)
    h = math.sqrt(ar * ar - a * a)
    mx, my = ax + a * (bx - ax) / d, ay + a * (by - ay) / d
    p = (round(mx + h * (by - ay) / d, 2), round(my - h * (bx - ax) / d, 2))
    q = (round(mx - h * (by - ay) / d, 2), round(my + h * (bx - ax) / d, 2))
    return path(YELLOW, "#9a7a14", 1.0,
                f"M {p[0]},{p[1]} A {ar},{ar} 0 1 0 {q[0]},{q[1]} A {br},{br} 0 0 1 {p[0]},{p[1]} Z")


def star(cx, cy, r):
    return [line("#9a7a14", 0.9, (cx - r, cy), (cx + r, cy)), line("#9a7a14", 0.9, (cx, cy - r), (cx, cy + r))]


PICTURES = {
    # ---- main tool bar: mouse modes and commands
    "kYokoKaiten": cube(8.5, 9.5, 6, 2.5, CREAM, WALL, "#d8c690") + [
        path("none", BLUE, 1.8, "M 3.5,14 A 8.5,4.5 0 0 0 20.5,14"),
        head(BLUE, (20.6, 9.6), (20.5, 14.5), 3.6),
    ],
    "kTateKaiten": [
        *arrow(BLUE, 1.8, (12, 12), (12, 2.2)), *arrow(BLUE, 1.8, (12, 12), (12, 21.8)),
        *arrow(BLUE, 1.8, (12, 12), (2.2, 12)), *arrow(BLUE, 1.8, (12, 12), (21.8, 12)),
        rect(CREAM, INK, 1.0, 9.5, 9.5, 14.5, 14.5),
    ],
    "kZoom": [
        poly(PALE, "none", 0, (4, 12), (21, 3.5), (21, 20.5)),
        line(DARKBLUE, 1.4, (21, 3.5), (4, 12), (21, 20.5)),
        path("none", RED, 1.6, "M 16.4,6.4 A 13.2,13.2 0 0 1 16.4,17.6"),
        head(RED, (16.2, 5.0), (17.6, 8.4), 2.8), head(RED, (16.2, 19.0), (17.6, 15.6), 2.8),
        circle(INK, "none", 0, 4, 12, 2.0),
    ],
    "kMapping": [
        rect("#d98a5c", INK, 1.0, 2.5, 8.5, 16.5, 21.5),
        line("#f3d2b8", 1.0, (3, 12.8), (16, 12.8)), line("#f3d2b8", 1.0, (3, 17.2), (16, 17.2)),
        line("#f3d2b8", 1.0, (9.5, 9), (9.5, 12.8)), line("#f3d2b8", 1.0, (6, 12.8), (6, 17.2)),
        line("#f3d2b8", 1.0, (13, 12.8), (13, 17.2)), line("#f3d2b8", 1.0, (9.5, 17.2), (9.5, 21)),
        line("#8a5a2a", 2.6, (21.5, 2.5), (16.5, 7.5)),
        poly(GREY, INK, 0.8, (15, 6.5), (17.5, 9), (15.5, 11), (13, 8.5)),
        poly(BLUE, DARKBLUE, 0.8, (13, 8.5), (15.5, 11), (12, 15), (9.5, 14.5), (9, 12.5)),
    ],
    "kDepth": [
        rect("#dfe7f2", "#aab8ca", 0.8, 12.5, 2.5, 21.5, 9.5),
        rect("#8fb2de", "#6f8fb8", 0.8, 7.5, 6.5, 18.5, 14.5),
        rect(BLUE, DARKBLUE, 1.0, 2.5, 11.5, 15.5, 21.5),
    ],
    "kDEBUG": [
        # A box with one face picked (blue) and the pointer on it.
        *cube(3, 8, 11, 4, CREAM, WALL, "#d8c690"),
        poly(BLUE, DARKBLUE, 1.0, (3, 8), (14, 8), (14, 19), (3, 19)),
        poly("#ffffff", INK, 1.0, (13, 11), (13, 22.5), (15.8, 19.8), (17.8, 23.5), (19.6, 22.6), (17.6, 18.9),
             (21.2, 18.6)),
    ],
    "kBMPWrite": [
        rect(PALE, INK, 1.0, 1.5, 2.5, 18.5, 16.5),
        poly(GREEN, "none", 0, (2, 16), (7, 9), (10.5, 13), (13, 10.5), (18, 16)),
        circle(YELLOW, "none", 0, 14.5, 6, 1.8),
        rect(BLUE, DARKBLUE, 1.0, 12.5, 12.5, 22.5, 22.5),
        rect("#ffffff", "none", 0, 14.5, 13, 20.5, 16.5),
        rect(PALE, "none", 0, 15, 18.5, 20, 22),
    ],
    "kVRML": [
        poly("#ffffff", INK, 1.0, (4.5, 1.5), (15, 1.5), (19.5, 6), (19.5, 22.5), (4.5, 22.5)),
        line(INK, 1.0, (15, 1.5), (15, 6), (19.5, 6)),
        *cube(7, 11, 7, 3, CREAM, PALE, BLUE, DARKBLUE, 0.9),
    ],
    "kPrint": [
        rect("#ffffff", INK, 1.0, 6.5, 2.5, 17.5, 9.5),
        rect(LIGHTGREY, INK, 1.0, 2.5, 8.5, 21.5, 17.5),
        rect(GREY, "none", 0, 5, 14, 19, 16),
        rect("#ffffff", INK, 1.0, 6.5, 14.5, 17.5, 21.5),
        line(GREY, 0.9, (8.5, 17), (15.5, 17)), line(GREY, 0.9, (8.5, 19.2), (13.5, 19.2)),
        circle(GREEN, "none", 0, 18.5, 11, 1.0),
    ],
    "kPovOut": [
        f"fill {GREY} fill-opacity 0.45 stroke none ellipse 14,21 7.5,1.6 0,360",
        "fill-opacity 1",
        circle(BLUE, DARKBLUE, 1.0, 14, 12.5, 7.5),
        circle("#6e9ee0", "none", 0, 12.8, 11.2, 4.6),
        circle("#ffffff", "none", 0, 11, 9.3, 1.8),
        *arrow("#e08a10", 1.8, (1.5, 1.5), (7.6, 7.6), 4.0),
    ],
    # ---- interior sub-bar: plan pane
    "heimen": [
        rect(CREAM, INK, 1.6, 2.5, 3.5, 21.5, 20.5),
        line(INK, 1.4, (12, 3.5), (12, 11)), line(INK, 1.4, (2.5, 12.5), (8, 12.5)),
        line(INK, 1.4, (12, 15.5), (12, 20.5)), line(INK, 1.4, (12, 12.5), (21.5, 12.5)),
        path("none", GREY, 0.8, "M 8,12.5 A 4,4 0 0 0 12,16.5"),
        line(BLUE, 2.2, (15, 3.5), (19, 3.5)),
    ],
    "fit": [
        rect(CREAM, INK, 1.0, 8.5, 8.5, 15.5, 15.5),
        *arrow(BLUE, 1.8, (7.5, 7.5), (2, 2), 3.6), *arrow(BLUE, 1.8, (16.5, 7.5), (22, 2), 3.6),
        *arrow(BLUE, 1.8, (7.5, 16.5), (2, 22), 3.6), *arrow(BLUE, 1.8, (16.5, 16.5), (22, 22), 3.6),
    ],
    "zoomin": magnifier("+"),
    "zoomout": magnifier("-"),
    # ---- rendering switches and view modes
    "mipmap": checker(1.5, 1.5, 11, 4, BLUE, "#ffffff") + checker(12.5, 12.5, 6, 2, BLUE, "#ffffff")
    + checker(18.5, 18.5, 4, 2, BLUE, "#ffffff"),
    "aa": [rect("#a4abb5", "none", 0, 2 + 3 * i, 17 - 3 * i, 5 + 3 * i, 20 - 3 * i) for i in range(6)]
    + [line(BLUE, 2.0, (3, 20), (21, 3))],
    "nowire": cube(3.5, 9.5, 11, 5, "#6e9ee0", PALE, BLUE, "none", 0),
    "light": [
        line(GREY, 1.2, (12, 0.8), (12, 2.2)), line(GREY, 1.2, (3.5, 4), (4.8, 5.2)),
        line(GREY, 1.2, (20.5, 4), (19.2, 5.2)), line(GREY, 1.2, (1.5, 10.5), (3, 10.5)),
        line(GREY, 1.2, (22.5, 10.5), (21, 10.5)),
        circle(YELLOW, "#a07a10", 1.0, 12, 10, 6.5),
        rect(LIGHTGREY, INK, 1.0, 9, 16.5, 15, 21.5),
        line(INK, 0.8, (9, 18.2), (15, 18.2)), line(INK, 0.8, (9, 19.8), (15, 19.8)),
    ],
    "night": [crescent(), *star(19, 16, 1.6), *star(6.5, 3.5, 1.2), *star(21, 4, 1.0)],
    "edge": cube(3.5, 9.5, 11, 5, "#ffffff", "#ffffff", "#ffffff", "#000000", 2.0),
    "gaikan": [
        rect(WALL, INK, 1.0, 5.5, 11.5, 18.5, 21.5),
        poly(RED, "#7a2a1a", 1.0, (2.5, 12.5), (12, 3.5), (21.5, 12.5)),
        rect("#8a5a2a", "none", 0, 8, 15, 11, 21.5),
        rect(PALE, INK, 0.8, 13.5, 14, 16.5, 17),
    ],
    "naikan": [
        rect(WALL, INK, 1.0, 1.5, 1.5, 22.5, 22.5),
        poly(WOOD, INK, 1.0, (1.5, 22.5), (7.5, 15.5), (16.5, 15.5), (22.5, 22.5)),
        poly("#ffffff", INK, 1.0, (1.5, 1.5), (7.5, 6.5), (16.5, 6.5), (22.5, 1.5)),
        rect("#e6d6ae", INK, 1.0, 7.5, 6.5, 16.5, 15.5),
        rect(PALE, INK, 0.8, 9.5, 8.5, 14.5, 12),
    ],
    "choukan": [
        poly(CREAM, INK, 1.0, (1.5, 15.5), (12, 10), (22.5, 15.5), (12, 21)),
        line(INK, 2.0, (1.5, 15.5), (12, 10), (22.5, 15.5)),
        line(INK, 1.2, (6.75, 12.75), (17.25, 18.25)),
        line(INK, 1.2, (12, 15.5), (8, 17.6)),
        *arrow(BLUE, 2.0, (12, 1), (12, 9.5), 3.8),
    ],
    # ---- exterior sub-bar
    "kage": [
        poly("#6a6f78", "none", 0, (14.5, 20.5), (18.5, 12.5), (23, 12.5), (23, 16.5), (18.5, 20.5)),
        *cube(5.5, 10.5, 9, 3.5, CREAM, WALL, "#d8c690"),
        circle(YELLOW, "#a07a10", 0.8, 3.5, 3.5, 2.2),
    ],
    "chihyou": [
        poly("#7cc06a", "#3c7a34", 1.0, (1.5, 21.5), (6.5, 12.5), (22.5, 12.5), (17.5, 21.5)),
        line("#3c7a34", 0.8, (4, 17), (20, 17)),
        line("#3c7a34", 0.8, (11.5, 12.5), (8, 21.5)), line("#3c7a34", 0.8, (17, 12.5), (13, 21.5)),
        line("#8a5a2a", 1.6, (12, 11), (12, 7)),
        circle(GREEN, "#2a6a30", 0.8, 12, 5, 3.2),
    ],
    "mune": [
        poly(GREY, INK, 1.0, (1.5, 18.5), (7.5, 7.5), (16.5, 7.5), (10.5, 18.5)),
        poly("#5d636c", INK, 1.0, (10.5, 18.5), (16.5, 7.5), (22.5, 18.5)),
        line(RED, 2.8, (7.5, 7.5), (16.5, 7.5)),
    ],
    # ---- camera film
    "kDelete": [line(RED, 3.2, (5, 5), (19, 19)), line(RED, 3.2, (19, 5), (5, 19))],
    "kUp": [poly(BLUE, DARKBLUE, 1.0, (12, 2.5), (21, 12), (15.5, 12), (15.5, 21.5), (8.5, 21.5), (8.5, 12),
                 (3, 12))],
    "kDown": [poly(BLUE, DARKBLUE, 1.0, (12, 21.5), (21, 12), (15.5, 12), (15.5, 2.5), (8.5, 2.5), (8.5, 12),
                   (3, 12))],
    "kCamera": [
        poly("#4a5260", INK, 1.0, (8, 7.5), (10, 4.5), (14, 4.5), (16, 7.5)),
        f"fill #4a5260 stroke {INK} stroke-width 1.0 roundrectangle 2.5,7.5 21.5,20.5 2,2",
        circle(PALE, "#ffffff", 1.4, 12, 14, 4.2),
        circle(BLUE, "none", 0, 12, 14, 2.0),
        rect("#ffd23f", "none", 0, 17, 9.5, 19.5, 11),
    ],
}


def draw(steps, out):
    mvg = "\n".join(["affine 4 0 0 4 0 0", "stroke-linecap round", "stroke-linejoin round", *steps])
    subprocess.run(["convert", "-size", "96x96", "xc:none", "-draw", mvg, "-filter", "Box", "-resize", "24x24",
                    "-strip", "-define", "png:exclude-chunks=date,time", "-define", "png:color-type=6",
                    f"PNG32:{out}"], check=True)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for key, steps in PICTURES.items():
        draw(steps, OUT / f"{key}.png")


if __name__ == "__main__":
    main()
