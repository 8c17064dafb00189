#!/usr/bin/env python3
"""Makes the environment maps of the data folder: 2:1 sky-over-ground
panoramas whose top row looks straight up. envmap.jpg is the default (the
program takes the first "envmap.*"); envmap-out.jpg and envmap-in.jpg are the
exterior and interior looks.

Run from the repository root: python3 data/tools/make_envmaps.py
Needs ImageMagick's convert."""
import subprocess
import sys
from pathlib import Path

WIDTH, HEIGHT = 2048, 1024

# (file, zenith, horizon sky, horizon ground, nadir)
LOOKS = [
    ("envmap.jpg", "#3f6fb0", "#cfe2f2", "#8d8a78", "#4d4a40"),
    ("envmap-out.jpg", "#2f63b8", "#d8e8f6", "#6f8a52", "#3c4a2c"),
    ("envmap-in.jpg", "#e8e4dc", "#fbf8f0", "#b9a68a", "#6e5c46"),
]


def make(out: Path, zenith: str, sky: str, ground: str, nadir: str) -> None:
    half = HEIGHT // 2
    subprocess.run(
        ["convert",
         "(", "-size", f"{WIDTH}x{half}", f"gradient:{zenith}-{sky}", ")",
         "(", "-size", f"{WIDTH}x{HEIGHT - half}", f"gradient:{ground}-{nadir}", ")",
         "-append", "-quality", "85", str(out)],
        check=True)


def main() -> int:
    data = Path(__file__).resolve().parent.parent
    for name, *colours in LOOKS:
        make(data / name, *colours)
    return 0


if __name__ == "__main__":
    sys.exit(main())
