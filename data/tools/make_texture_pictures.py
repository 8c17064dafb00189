#!/usr/bin/env python3
"""Draws the pictures of the texture dialogs: the 16 x 16 category tab
pictures of the face texture editor (keys as file names, all on a magenta
ground that the editor makes transparent) and the part illustrations of the
exterior texture set dialog (transparent ground). The dialogs hold the
places of the illustrations' dots; keep them in step when a drawing moves.

Run from the repository root: python3 data/tools/make_texture_pictures.py
Needs ImageMagick's convert."""
import subprocess
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "program" / "textures"
GROUND = "#ff00ff"

# key: list of (fill, stroke, draw primitive)
TABS = {
    "yane": [("#6b7078", "#3a3d42", "polygon 1,10 8,3 15,10"), ("#d9cfb8", "none", "rectangle 3,11 13,14")],
    "naibutategu": [("#b0804c", "#5a3d1e", "rectangle 4,1 11,14"), ("#f0d060", "none", "point 9,8")],
    "jimen": [("#8a7d62", "none", "rectangle 0,8 15,15"), ("#5e8a3a", "none", "rectangle 0,6 15,8")],
    "tategu": [("#9cc8ec", "#40505c", "rectangle 2,2 13,13"), ("none", "#40505c", "line 8,2 8,13")],
    "iro": [("#e04040", "none", "rectangle 1,1 7,7"), ("#40a040", "none", "rectangle 8,1 14,7"),
            ("#4060e0", "none", "rectangle 1,8 7,14"), ("#f0d040", "none", "rectangle 8,8 14,14")],
    "jyumoku": [("#7a5530", "none", "rectangle 7,10 8,15"), ("#3f8a3a", "#2a5a26", "circle 8,6 8,1")],
    "all": [("#c0c0c0", "#606060", "rectangle 1,1 6,6"), ("#c0c0c0", "#606060", "rectangle 9,1 14,6"),
            ("#c0c0c0", "#606060", "rectangle 1,9 6,14"), ("#c0c0c0", "#606060", "rectangle 9,9 14,14")],
    "gaiheki": [("#c9a07c", "#7a5a40", "rectangle 1,1 14,14"), ("none", "#7a5a40", "line 1,5 14,5"),
                ("none", "#7a5a40", "line 1,10 14,10"), ("none", "#7a5a40", "line 7,1 7,5"),
                ("none", "#7a5a40", "line 4,5 4,10"), ("none", "#7a5a40", "line 10,5 10,10")],
    "mokuzai": [("#c8955a", "#7a5530", "rectangle 1,3 14,12"), ("none", "#9a6a38", "line 2,6 13,6"),
                ("none", "#9a6a38", "line 2,9 13,9")],
    "cloth": [("#f2ecdc", "#a09880", "rectangle 1,1 14,14"), ("#c0a8d0", "none", "point 4,4"),
              ("#c0a8d0", "none", "point 11,4"), ("#c0a8d0", "none", "point 7,8"),
              ("#c0a8d0", "none", "point 4,12"), ("#c0a8d0", "none", "point 11,12")],
    "sousyoku": [("#d8b030", "#8a6a10", "polygon 8,1 14,8 8,14 1,8")],
    "haikei": [("#7fb2e6", "none", "rectangle 0,0 15,15"), ("#ffffff", "none", "ellipse 8,7 5,2 0,360")],
    "flooring": [("#d0a060", "#8a6030", "rectangle 1,1 14,14"), ("none", "#8a6030", "line 5,1 5,14"),
                 ("none", "#8a6030", "line 10,1 10,14"), ("none", "#8a6030", "line 1,7 5,7"),
                 ("none", "#8a6030", "line 10,10 14,10")],
    "kitchen": [("#e8e8e8", "#707070", "rectangle 1,6 14,14"), ("#a0b0c0", "#506070", "rectangle 4,7 10,9"),
                ("none", "#707070", "line 11,2 11,6")],
    "glass": [("#cfe8f6", "#6a8aa0", "rectangle 2,1 13,14"), ("none", "#ffffff", "line 4,10 10,4")],
}

# The illustrations, 260 x 400: name and drawing steps.
WALL = "#e3dccb"
ILLUSTRATIONS = {
    "roof": [
        (WALL, "#6a6458", "rectangle 30,230 250,360"),
        ("#6b7078", "#3a3d42", "polygon 90,140 240,140 255,222 160,230"),
        (WALL, "#6a6458", "polygon 20,230 90,140 160,230"),
        ("#f4f1ea", "#6a6458", "polygon 160,230 255,222 255,232 160,240"),
        ("#c8bea8", "#6a6458", "polygon 20,230 90,140 96,148 30,232"),
        ("#9cc8ec", "#40505c", "polygon 180,158 212,158 216,182 184,182"),
        ("#55524c", "none", "rectangle 80,188 100,206"),
        ("#9cc8ec", "#40505c", "rectangle 60,270 110,320"),
        ("#9cc8ec", "#40505c", "rectangle 170,270 220,320"),
    ],
    "wall": [
        ("#6b7078", "#3a3d42", "polygon 20,60 130,20 240,60"),
        ("#c9b79c", "#6a6458", "rectangle 30,60 230,190"),
        ("#7b6a58", "#4a3f34", "rectangle 26,190 234,205"),
        (WALL, "#6a6458", "rectangle 30,205 230,330"),
        ("#a7a59f", "#66645f", "rectangle 26,330 234,360"),
        ("#9cc8ec", "#40505c", "rectangle 60,90 110,150"),
        ("#9cc8ec", "#40505c", "rectangle 150,90 200,150"),
        ("#9cc8ec", "#40505c", "rectangle 150,230 200,300"),
        ("#b0804c", "#5a3d1e", "rectangle 60,240 100,330"),
    ],
    "canopy": [
        (WALL, "#6a6458", "rectangle 0,40 260,400"),
        ("#4f555c", "#2e3236", "polygon 40,110 200,110 225,145 15,145"),
        ("#e6e1d6", "#6a6458", "rectangle 15,145 225,156"),
        ("#b0804c", "#5a3d1e", "rectangle 80,160 160,230"),
        ("#575c63", "#2e3236", "path 'M 10,300 C 40,240 200,240 230,300 Z'"),
        ("#e1dbcf", "#6a6458", "rectangle 10,300 230,312"),
        ("#9cc8ec", "#40505c", "rectangle 20,312 220,380"),
    ],
    "shutter": [
        (WALL, "#6a6458", "rectangle 0,30 260,400"),
        ("#93918a", "#55534e", "polygon 160,50 230,50 250,68 180,68"),
        ("#a29f97", "#55534e", "rectangle 180,68 250,320"),
        ("#9a9890", "#55534e", "rectangle 30,80 165,320"),
        ("#8a8880", "#55534e", "polygon 165,80 180,74 180,314 165,320"),
    ] + [("none", "#6a6860", f"line 32,{y} 163,{y}") for y in range(92, 320, 12)],
    "grille": [
        (WALL, "#6a6458", "rectangle 0,40 260,380"),
        ("#9cc8ec", "#40505c", "rectangle 52,92 208,308"),
    ] + [("#6d6a66", "none", f"rectangle {x},92 {x + 5},308") for x in range(64, 204, 22)] + [
        ("none", "#505050", "stroke-width 12 rectangle 46,86 214,314"),
    ],
    "fittings": [
        ("#8c6a46", "#4a3520", "rectangle 20,60 240,340"),
        ("#5a5e64", "#2e3236", "rectangle 36,76 224,324"),
        ("#d8d4cc", "#6a6458", "rectangle 52,92 208,308"),
        ("#9cc8ec", "#40505c", "rectangle 68,108 192,292"),
        ("none", "#ffffff", "line 90,270 170,130"),
    ],
}


def draw(size, ground, steps, out):
    args = ["convert", "-size", size, f"xc:{ground}"]
    for fill, stroke, prim in steps:
        if prim.startswith("stroke-width"):
            _, width, prim = prim.split(" ", 2)
            args += ["-strokewidth", width]
        else:
            args += ["-strokewidth", "1"]
        args += ["-fill", fill, "-stroke", stroke, "-draw", prim]
    args += ["-define", "png:color-type=6", f"PNG32:{out}"]
    subprocess.run(args, check=True)


def main():
    (OUT / "tabs").mkdir(parents=True, exist_ok=True)
    (OUT / "sets").mkdir(parents=True, exist_ok=True)
    for key, steps in TABS.items():
        draw("16x16", GROUND, steps, OUT / "tabs" / f"{key}.png")
    for name, steps in ILLUSTRATIONS.items():
        draw("260x400", "none", steps, OUT / "sets" / f"{name}.png")


if __name__ == "__main__":
    main()
