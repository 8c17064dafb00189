#!/usr/bin/env python3
"""Writes data/手摺/手摺.tdd: the handrail model the stair build stretches
between the ends of each rail line. A round rail (eight sides, radius 400)
along x from 0 to 1000, both ends closed; the build scales its other two axes
by 0.05, so the rail is 40 mm thick. Text shape format, CP932, CRLF."""
import math
import pathlib
import sys

RADIUS, LENGTH, SIDES = 400, 1000, 8
TEXTURE = "dummy.bmp"


def num(v):
    return ("-" if v < 0 else " ") + str(abs(v)) + " "


def triple(p):
    return ",".join(num(v) for v in p)


def newell(ring):
    n = [0.0, 0.0, 0.0]
    for i, p in enumerate(ring):
        q = ring[(i + 1) % len(ring)]
        n[0] += (p[1] - q[1]) * (p[2] + q[2])
        n[1] += (p[2] - q[2]) * (p[0] + q[0])
        n[2] += (p[0] - q[0]) * (p[1] + q[1])
    return n


def outward(ring, direction):
    n = newell(ring)
    return ring if sum(a * b for a, b in zip(n, direction)) > 0 else list(reversed(ring))


def main():
    section = [(round(RADIUS * math.cos(2 * math.pi * k / SIDES)), round(RADIUS * math.sin(2 * math.pi * k / SIDES)))
               for k in range(SIDES)]
    faces = []
    for k in range(SIDES):
        (h0, y0), (h1, y1) = section[k], section[(k + 1) % SIDES]
        ring = [(0, h0, y0), (LENGTH, h0, y0), (LENGTH, h1, y1), (0, h1, y1)]
        faces.append(outward(ring, (0, h0 + h1, y0 + y1)))
    faces.append(outward([(0, h, y) for h, y in section], (-1, 0, 0)))
    faces.append(outward([(LENGTH, h, y) for h, y in section], (1, 0, 0)))

    points = [p for f in faces for p in f]
    lo = tuple(min(p[i] for p in points) for i in range(3))
    hi = tuple(max(p[i] for p in points) for i in range(3))
    lines = ["Head{", "Ver=1.03", "FaceMax=" + num(len(faces)), "DataMax=" + num(len(faces) + 1),
             "MinVertex=" + triple(lo), "MaxVertex=" + triple(hi), "}",
             "Parts{", "Index=0", "ParentMax=0", "ChildMax=" + num(len(faces))]
    lines += ["ChildIndex=" + num(i + 1) for i in range(len(faces))]
    lines.append("}")
    for i, f in enumerate(faces):
        lines += ["Face{", "comment=pn:" + str(i + 4), "VertexMax=" + num(len(f))]
        lines += ["Vertex=" + triple(p) for p in f]
        lines += ["Index=" + num(i + 1), "ParentMax=1", "ParentIndex=0", "ChildMax=0", "ColorType=1",
                  "Texture=" + TEXTURE, "TextureSp=" + triple(f[0]), "TextureEp=" + triple(f[1]),
                  "TexturePasteMode=1", "TextureVectMode=1", "TextureWidthScale=" + num(1),
                  "TextureHeightScale=" + num(1), "NormalFlag=0", "}"]
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "手摺" / "手摺.tdd")
    out.write_bytes(("\r\n".join(lines) + "\r\n").encode("cp932"))


if __name__ == "__main__":
    main()
