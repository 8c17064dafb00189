#!/usr/bin/env python3
"""Makes the default pictures of the fittings (doors, windows, openings)
under the data folder's 建具 folder, the bare opening picture 開口.bmp, and
three small fitting models: a door and a window in the text shape format and
the gabled window part FD2_4.tdp.

Run from the repository root: python3 data/tools/make_fitting_pictures.py
Needs ImageMagick's convert."""
import subprocess
import sys
from pathlib import Path

W, H = 64, 128           # door-like pictures
WW, WH = 128, 80         # window-like pictures

FRAME = "#6b6b6b"
GLASS = "#a9c8e0"
WOOD = "#9a6b3f"
SHOJI = "#f4efe2"


def convert(out: Path, size, background, draws):
    args = ["convert", "-size", f"{size[0]}x{size[1]}", f"xc:{background}"]
    for fill, stroke, prim in draws:
        args += ["-fill", fill, "-stroke", stroke, "-strokewidth", "2", "-draw", prim]
    if out.suffix == ".bmp":
        args += ["-type", "Palette"]
    fmt = "BMP3:" if out.suffix == ".bmp" else ""
    args.append(fmt + str(out))
    subprocess.run(args, check=True)


def panes(w, h, n, fill=GLASS, bars=0):
    """n sliding panes side by side in a frame; bars horizontal glazing bars."""
    d = [("none", FRAME, f"rectangle 2,2 {w - 3},{h - 3}")]
    pw = (w - 8) / n
    for k in range(n):
        x0 = int(4 + k * pw)
        x1 = int(4 + (k + 1) * pw) - 1
        d.append((fill, FRAME, f"rectangle {x0},4 {x1},{h - 5}"))
        for b in range(1, bars + 1):
            y = int(4 + b * (h - 8) / (bars + 1))
            d.append(("none", FRAME, f"line {x0},{y} {x1},{y}"))
    return d


def door(w, h, fill=WOOD, glass=False, leaves=1):
    d = [("none", FRAME, f"rectangle 2,2 {w - 3},{h - 3}")]
    lw = (w - 8) / leaves
    for k in range(leaves):
        x0 = int(4 + k * lw)
        x1 = int(4 + (k + 1) * lw) - 1
        d.append((fill, FRAME, f"rectangle {x0},4 {x1},{h - 5}"))
        if glass:
            d.append((GLASS, FRAME, f"rectangle {x0 + 6},{10} {x1 - 6},{h // 2}"))
        knob = x1 - 10 if k % 2 == 0 else x0 + 10
        d.append(("#d0b050", FRAME, f"circle {knob},{h // 2 + 10} {knob + 3},{h // 2 + 10}"))
    return d


def pictures(folder: Path):
    for n in range(5):
        convert(folder / f"高窓{n}.bmp", (WW, WH), "white", panes(WW, WH, max(n, 1) if n else 2))
        convert(folder / f"掃出障子{n}.bmp", (WW, W * 2), "white", panes(WW, W * 2, max(n, 1) if n else 2, SHOJI, 5))
        convert(folder / f"mado{n}.bmp", (WW, WH), "white", panes(WW, WH, max(n, 1) if n else 2, GLASS, 1))
        convert(folder / f"door{n}.bmp", (WW, W * 2), "white", door(WW, W * 2, WOOD, False, max(n, 1) if n else 2))
    convert(folder / "玄関引戸.bmp", (WW, W * 2), "white", panes(WW, W * 2, 2, GLASS, 3))
    convert(folder / "片袖スリット.jpg", (WW, W * 2), "white",
            door(WW - 60, W * 2, WOOD) + [(GLASS, FRAME, f"rectangle {WW - 50},4 {WW - 10},{W * 2 - 5}")])
    convert(folder / "玄関ﾄﾞｱｰ.bmp", (W, H), "white", door(W, H, WOOD, True))
    convert(folder / "片開戸.bmp", (W, H), "white", door(W, H, "#c8b090"))
    convert(folder / "玄関親子1.bmp", (WW, H), "white", door(WW, H, WOOD, True, 2))
    convert(folder / "両開戸.bmp", (WW, H), "white", door(WW, H, "#c8b090", False, 2))
    convert(folder / "玄関親子3.bmp", (WW, H), "white", door(WW, H, WOOD, False, 2))
    slats = [("#b8b8b8", FRAME, f"rectangle 2,2 {WW - 3},{H - 3}")]
    slats += [("none", FRAME, f"line 4,{y} {WW - 5},{y}") for y in range(12, H - 4, 12)]
    convert(folder / "ｼｬｯﾀｰ.bmp", (WW, H), "white", slats)
    convert(folder / "FIX窓.bmp", (WW, WH), "white", panes(WW, WH, 1))
    convert(folder / "開き窓.bmp", (WW, WH), "white",
            panes(WW, WH, 1) + [("none", FRAME, f"line 4,4 {WW - 5},{WH // 2}"),
                                ("none", FRAME, f"line {WW - 5},{WH // 2} 4,{WH - 5}")])
    convert(folder / "上下窓.bmp", (WH, WW), "white",
            panes(WH, WW, 1) + [("none", FRAME, f"line 4,{WW // 2} {WH - 5},{WW // 2}")])
    louvres = panes(WW, WH, 1) + [("none", FRAME, f"line 6,{y} {WW - 7},{y + 6}") for y in range(12, WH - 10, 14)]
    convert(folder / "ｼﾞｬﾛｼﾞｰ窓.bmp", (WW, WH), "white", louvres)


def opening(out: Path):
    convert(out, (64, 64), "#3a3a3a", [])


def num(v):
    return f" {v} " if v >= 0 else f"{v} "


def triple(p):
    return ",".join(num(c) for c in p)


def tdd(out: Path, faces):
    """faces: (texture, [points (x, height, y)]) in the text shape format."""
    pts = [p for _, ring in faces for p in ring]
    lo = [min(p[i] for p in pts) for i in range(3)]
    hi = [max(p[i] for p in pts) for i in range(3)]
    lines = ["Head{", "Ver=1.03", "FaceMax=" + num(len(faces)), "DataMax=" + num(len(faces) + 1),
             "MinVertex=" + triple(lo), "MaxVertex=" + triple(hi), "}",
             "Parts{", "Index=0", "ParentMax=0", "ChildMax=" + num(len(faces))]
    lines += ["ChildIndex=" + num(k + 1) for k in range(len(faces))]
    lines.append("}")
    for k, (texture, ring) in enumerate(faces):
        lines += ["Face{", f"comment=pn:{k + 4}", "VertexMax=" + num(len(ring))]
        lines += ["Vertex=" + triple(p) for p in ring]
        lines += ["Index=" + num(k + 1), "ParentMax=1", "ParentIndex=0", "ChildMax=0", "ColorType=1",
                  "Texture=" + texture, "TextureSp=" + triple(ring[0]), "TextureEp=" + triple(ring[1]),
                  "TexturePasteMode=1", "TextureVectMode=1", "TextureWidthScale= 1 ",
                  "TextureHeightScale= 1 ", "NormalFlag=0", "}"]
    out.write_bytes(("\r\n".join(lines) + "\r\n").encode("cp932"))


def box(x0, x1, h0, h1, y0, y1, texture):
    """Six faces of an axis box, wound outwards."""
    return [
        (texture, [(x0, h0, y0), (x1, h0, y0), (x1, h1, y0), (x0, h1, y0)]),
        (texture, [(x1, h0, y1), (x0, h0, y1), (x0, h1, y1), (x1, h1, y1)]),
        (texture, [(x0, h0, y1), (x0, h0, y0), (x0, h1, y0), (x0, h1, y1)]),
        (texture, [(x1, h0, y0), (x1, h0, y1), (x1, h1, y1), (x1, h1, y0)]),
        (texture, [(x0, h1, y0), (x1, h1, y0), (x1, h1, y1), (x0, h1, y1)]),
        (texture, [(x0, h0, y1), (x1, h0, y1), (x1, h0, y0), (x0, h0, y0)]),
    ]


def models(data: Path):
    frame = "建具\\枠.bmp"
    # A swing door 800 x 2000 in a 120 mm wall: frame and leaf.
    door_faces = box(0, 40, 0, 2000, 0, 120, frame) + box(760, 800, 0, 2000, 0, 120, frame)
    door_faces += box(0, 800, 1960, 2000, 0, 120, frame)
    door_faces += box(40, 760, 0, 1960, 40, 80, "建具\\片開戸.bmp")
    tdd(data / "建具" / "片開ドア.tdd", door_faces)
    # A two-pane window 1690 x 1100: frame and glass.
    win = box(0, 40, 0, 1100, 0, 120, frame) + box(1650, 1690, 0, 1100, 0, 120, frame)
    win += box(0, 1690, 0, 40, 0, 120, frame) + box(0, 1690, 1060, 1100, 0, 120, frame)
    win += box(40, 1650, 40, 1060, 55, 65, "建具\\高窓2.bmp")
    tdd(data / "建具" / "引違い窓.tdd", win)
    # A gabled fixed window part: pitch 4 over half the width.
    gable = [("建具\\FIX窓.bmp", [(0, 0, 60), (1700, 0, 60), (1700, 560, 60), (850, 900, 60), (0, 560, 60)])]
    tdd(data / "FD2_4.tdp", gable)


def attributes(folder: Path):
    """The folder's material defaults: the daylight share kept while the
    renderer's lights are used, as the room pictures have it."""
    (folder / "default.atd").write_bytes("[Attribute]\r\nambient=0.85\r\n".encode("cp932"))


def main():
    data = Path(sys.argv[1]) if len(sys.argv) > 1 else Path("data")
    folder = data / "建具"
    folder.mkdir(parents=True, exist_ok=True)
    pictures(folder)
    attributes(folder)
    opening(folder / "開口.bmp")
    convert(folder / "枠.bmp", (32, 32), FRAME, [])
    opening(data / "開口.bmp")
    models(data)


if __name__ == "__main__":
    main()
