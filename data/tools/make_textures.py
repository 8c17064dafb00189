#!/usr/bin/env python3
"""Makes the small texture library of the text folder: the 31 exterior
pictures that 外観/default.dat names, the interior pictures that the sets of
テクスチャ設定/内観 name, each with its attribute file (display name and real
size in mm), the folder defaults, background pictures and a few wall papers.
Attribute files are CP932 INI files with CR LF line ends.

Run from the repository root: python3 data/tools/make_textures.py [group ...]
with the groups exterior, interior, backgrounds, wallpapers, elevation (all
when none is named). Needs ImageMagick's convert."""
import random
import subprocess
import sys
from pathlib import Path

DATA = Path(__file__).resolve().parent.parent
SIZE = 64

# (file, display name, ImageMagick pattern or "", colour, real size x, y in mm)
EXTERIOR = [
    ("屋根", "瓦屋根", "tiles", "#5a5f66", 1000, 1000),
    ("鼻隠し", "鼻隠し", "", "#e8e4da", 500, 500),
    ("軒裏", "軒裏", "soffit", "#d8d0c0", 900, 900),
    ("外壁１", "サイディング１", "panels", "#c9b79c", 1800, 1800),
    ("地面", "地面", "soil", "#8a7d62", 3000, 3000),
    ("樹木", "樹木", "foliage", "#3f7a3a", 2000, 2000),
    ("ポーチ", "タイル", "porch tiles", "#b9a48a", 600, 600),
    ("天窓", "天窓", "", "#8fb6d8", 1000, 1000),
    ("基礎", "基礎", "concrete", "#a7a59f", 1000, 1000),
    ("手摺", "手摺", "bars", "#6d6a66", 600, 600),
    ("外壁２", "サイディング２", "siding", "#e3dccb", 1800, 1800),
    ("ボーダー", "ボーダー", "", "#7b6a58", 500, 500),
    ("ヤギリ", "換気口", "slats", "#6f6a60", 400, 400),
    ("庇屋根", "庇屋根", "tiles", "#4f555c", 800, 800),
    ("庇鼻隠し", "庇鼻隠し", "", "#e6e1d6", 500, 500),
    ("出窓庇屋根", "出窓屋根", "tiles", "#575c63", 800, 800),
    ("出窓鼻隠し", "出窓鼻隠し", "", "#e1dbcf", 500, 500),
    ("雨戸", "雨戸", "slats", "#9a9890", 900, 900),
    ("雨戸側面", "雨戸側面", "", "#8a8880", 300, 300),
    ("Ｓ雨戸", "戸袋上面", "", "#93918a", 500, 500),
    ("Ｓ雨戸側面", "戸袋前面", "soffit", "#a29f97", 500, 500),
    ("ベランダ", "ベランダ", "soffit", "#bdb8ad", 1000, 1000),
    ("背景", "空", "", "#9cc3e6", 10000, 5000),
    ("階段", "階段", "slats", "#8c7a63", 900, 900),
    ("面格子", "面格子", "bars", "#5f5d59", 300, 300),
    ("面格子側面", "面格子枠", "", "#55534f", 300, 300),
    ("仮開口", "仮開口", "pattern:checkerboard", "#d0d0d0", 900, 900),
    ("建具外", "建具外", "", "#6e6151", 900, 900),
    ("建具内", "建具内", "", "#c9b28e", 900, 900),
    ("建具ガラス", "ガラス", "", "#a8c8dc", 900, 900),
    ("ケーシング", "ケーシング", "", "#d9c7a7", 500, 500),
]
# Interior pictures: per room type the ceiling, wall, floor, cornice and
# skirting, then the parts that are no room. (file, display name, pattern,
# colour, real size x, y in mm)
ROOM_TYPES = [
    # room, ceiling, wall, floor (pattern, colour, size), trim colour
    ("和室", "#e2d6b8", "#d9c9a0", ("tatami", "#b9b77a", 910), "#a07a4e"),
    ("洋室", "#f2efe8", "#ece6d8", ("flooring", "#a9784a", 900), "#8a6440"),
    ("浴室", "#eef2f4", "#dce6ea", ("floor tiles", "#b8c8d0", 300), "#c8d4da"),
    ("廊下", "#f0ede6", "#e8e2d4", ("flooring", "#9c6e44", 900), "#7c5a3a"),
    ("玄関", "#eeebe4", "#e4ddcf", ("floor tiles", "#8e8a84", 300), "#6e6a64"),
    ("その他", "#f0ede6", "#e6e0d2", ("flooring", "#b08a60", 900), "#8c6a48"),
]
INTERIOR_ETC = [
    ("開口枠", "開口枠", "", "#c9a97e", 300, 300),
    ("階段", "階段", "slats", "#a47a50", 900, 900),
    ("引込", "引込", "", "#d8cfbe", 900, 900),
    ("建具枠", "建具枠", "", "#b89468", 300, 300),
]


def interior_pictures():
    for room, ceiling, wall, (pattern, colour, size), trim in ROOM_TYPES:
        yield (f"{room}_天井", f"{room} 天井", "plaster", ceiling, 910, 910)
        yield (f"{room}_壁", f"{room} 壁", "plaster", wall, 900, 900)
        yield (f"{room}_床", f"{room} 床", pattern, colour, size, size)
        yield (f"{room}_廻縁", f"{room} 廻縁", "", trim, 300, 300)
        yield (f"{room}_幅木", f"{room} 幅木", "", trim, 300, 300)
    yield from INTERIOR_ETC


BACKGROUNDS = [("青空", "#3f6fb0", "#cfe2f2"), ("夕焼け", "#5a4a8a", "#f2b27a")]
WALLPAPERS = [("白", "#f4f2ec"), ("ベージュ", "#e6d8bf"), ("グレー", "#c4c4c0")]
# Elevation patterns of the data folder's 立面/テクスチャ: (kind, file, ImageMagick
# pattern or "xc:" colour); black and white but for the colour kind.
ELEVATION = [
    ("模様", "無地", "xc:white"),
    ("模様", "斜線", "pattern:left30"),
    ("外壁", "横張り", "pattern:horizontal3"),
    ("外壁", "タイル", "pattern:bricks"),
    ("屋根", "瓦", "pattern:horizontal2"),
    ("屋根", "縦葺き", "pattern:vertical3"),
    ("建具", "格子", "pattern:hs_cross"),
    ("建具", "無地", "xc:white"),
    ("色", "白", "xc:white"),
    ("色", "灰", "xc:#b0b0b0"),
]
# The elevation pattern of some exterior materials ("mimage").
ELEVATION_OF = {"屋根": "屋根\\瓦.bmp", "庇屋根": "屋根\\瓦.bmp", "外壁１": "外壁\\横張り.bmp",
                "外壁２": "外壁\\タイル.bmp"}


# The share of daylight a material keeps while the lights are used: the
# renderer adds the lamps to it, and the night switch takes it to 30 %. The
# exterior keeps full daylight (its pictures are unshaded); rooms keep the
# soft shading's lowest level, so a lamp still brightens what it faces.
EXTERIOR_DAYLIGHT = "1.0"
INTERIOR_DAYLIGHT = "0.85"


def ini(path: Path, values: dict) -> None:
    lines = ["[Attribute]"] + [f"{k}={v}" for k, v in values.items()]
    path.write_bytes(("\r\n".join(lines) + "\r\n").encode("cp932"))


def picture(path: Path, args: list) -> None:
    subprocess.run(["convert", *args, "-quality", "90", str(path)], check=True)


def rgb(colour: str) -> tuple:
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def shaded(path: Path, colour: str, factor) -> None:
    """A picture of the colour times factor(x, y) per pixel, written through
    a PPM so that no ImageMagick pattern decides its look."""
    base = rgb(colour)
    data = bytearray()
    for y in range(SIZE):
        for x in range(SIZE):
            f = factor(x, y)
            data += bytes(max(0, min(255, round(c * f))) for c in base)
    subprocess.run(["convert", "ppm:-", "-quality", "90", str(path)],
                   input=f"P6 {SIZE} {SIZE} 255\n".encode() + bytes(data), check=True)


# Lap siding: boards of 8 rows (225 mm at the mapped 1800 mm), each a little
# darker towards its lower edge, with a soft shadow under the board above.
# Steps between rows stay small so that no row pattern beats with the screen.
SIDING_BOARD = [0.85, 0.95, 1.0, 0.99, 0.98, 0.97, 0.955, 0.94]


def siding(x: int, y: int) -> float:
    return SIDING_BOARD[y % len(SIDING_BOARD)]


def smooth_noise(seed: int, cells: int):
    """Tileable value noise: random values on a cells x cells lattice,
    interpolated smoothly between lattice points, in -1..1."""
    rnd = random.Random(seed)
    lattice = [[rnd.uniform(-1, 1) for _ in range(cells)] for _ in range(cells)]
    step = SIZE / cells

    def ease(t: float) -> float:
        return t * t * (3 - 2 * t)

    def value(x: int, y: int) -> float:
        gx, gy = x / step, y / step
        i, j = int(gx), int(gy)
        tx, ty = ease(gx - i), ease(gy - j)
        a, b = lattice[j % cells][i % cells], lattice[j % cells][(i + 1) % cells]
        c, d = lattice[(j + 1) % cells][i % cells], lattice[(j + 1) % cells][(i + 1) % cells]
        return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty
    return value


# Soil: two octaves of smooth noise, a few per cent either way.
_soil_coarse = smooth_noise(4, 4)
_soil_fine = smooth_noise(5, 16)


def soil(x: int, y: int) -> float:
    return 1 + 0.07 * _soil_coarse(x, y) + 0.04 * _soil_fine(x, y)


# Concrete: finer and fainter than the soil.
_concrete = smooth_noise(6, 16)


def concrete(x: int, y: int) -> float:
    return 1 + 0.04 * _concrete(x, y)


# Boards, slats, bars and tiles: a profile a few pixels wide per board,
# shading it softly across, over faint smooth noise along the grain. One
# pixel lines would beat with the screen when the face is seen from afar.
def board(profile, across: int, grain) -> float:
    return profile[across % len(profile)] * (1 + grain)


TILE_ROW = [0.82, 0.9, 0.97, 1.0, 1.0, 0.98, 0.95, 0.9]        # roof tiles, 8 rows
PANEL_ROWS = [0.88, 0.96, 1.0, 1.0, 1.0, 1.0, 0.995, 0.99, 0.985, 0.98, 0.975, 0.97, 0.965, 0.96, 0.95, 0.93]
SOFFIT_BOARD = [0.9, 0.97, 1.0, 1.0, 0.99, 0.98, 0.97, 0.95]    # boards side by side
BAR = [0.8, 0.92, 1.0, 1.05, 1.05, 1.0, 0.92, 0.8]             # a round bar
SLAT = [0.8, 0.9, 0.97, 1.0, 1.0, 0.97, 0.93, 0.87]            # louvres, shutter slats, treads
FLOOR_BOARD = [0.9, 0.97, 1.0, 1.0, 1.0, 0.99, 0.98, 0.96]
TILE_JOINT = [0.88, 0.96] + [1.0] * 14                          # 16-pixel tiles
_grain_a = smooth_noise(7, 8)
_grain_b = smooth_noise(8, 16)
_weave = smooth_noise(9, 32)


def tiles(x: int, y: int) -> float:
    # Each row of tiles shifted half a tile's grain from the last.
    return board(TILE_ROW, y, 0.05 * _grain_a(x + 32 * ((y // 8) % 2), y))


def panels(x: int, y: int) -> float:
    return board(PANEL_ROWS, y, 0.03 * _grain_a(x, y))


def soffit(x: int, y: int) -> float:
    return board(SOFFIT_BOARD, x, 0.03 * _grain_b(x, y))


def bars(x: int, y: int) -> float:
    return board(BAR, x, 0.02 * _grain_b(x, y))


def slats(x: int, y: int) -> float:
    return board(SLAT, y, 0.03 * _grain_b(x, y))


def flooring(x: int, y: int) -> float:
    return board(FLOOR_BOARD, y, 0.06 * _grain_a(x + 24 * ((y // 8) % 3), y))


def tatami(x: int, y: int) -> float:
    return 1 + 0.04 * _weave(x, y) + 0.03 * _grain_b(x, y)


def floor_tiles(x: int, y: int) -> float:
    return min(TILE_JOINT[x % 16], TILE_JOINT[y % 16]) * (1 + 0.03 * _grain_b(x, y))


def plaster(x: int, y: int) -> float:
    return 1 + 0.025 * _grain_b(x, y) + 0.015 * _weave(x, y)


# Porch tiles of 300 mm (32 pixels at the mapped 600 mm), each a shade of
# its own, with a soft joint two pixels wide.
PORCH_JOINT = [0.84, 0.93] + [1.0] * 29 + [0.97]
_porch_rnd = random.Random(10)
_porch_shade = [[_porch_rnd.uniform(-0.04, 0.04) for _ in range(2)] for _ in range(2)]


def porch_tiles(x: int, y: int) -> float:
    joint = min(PORCH_JOINT[x % 32], PORCH_JOINT[y % 32])
    return joint * (1 + _porch_shade[(y // 32) % 2][(x // 32) % 2] + 0.04 * _grain_b(x, y) + 0.02 * _weave(x, y))


# Leaves: clumps of light and shade in two octaves of smooth noise.
_leaves_coarse = smooth_noise(11, 8)
_leaves_fine = smooth_noise(12, 32)


def foliage(x: int, y: int) -> float:
    return 1 + 0.14 * _leaves_coarse(x, y) + 0.1 * _leaves_fine(x, y)


SHADED = {"siding": siding, "soil": soil, "concrete": concrete, "tiles": tiles, "panels": panels,
          "soffit": soffit, "bars": bars, "slats": slats, "flooring": flooring, "tatami": tatami,
          "floor tiles": floor_tiles, "plaster": plaster, "porch tiles": porch_tiles, "foliage": foliage}


def tile(path: Path, pattern: str, colour: str) -> None:
    if pattern in SHADED:
        return shaded(path, colour, SHADED[pattern])
    if pattern:
        args = ["-size", f"{SIZE}x{SIZE}", pattern, "-fill", colour, "-tint", "100",
                "(", "-size", f"{SIZE}x{SIZE}", f"xc:{colour}", ")", "-compose", "multiply", "-composite"]
    else:
        args = ["-size", f"{SIZE}x{SIZE}", f"xc:{colour}"]
    picture(path, args)


def exterior() -> None:
    out = DATA / "外観"
    out.mkdir(exist_ok=True)
    ini(out / "default.atd", {"ambient": EXTERIOR_DAYLIGHT, "diffuse": ""})
    for name, title, pattern, colour, sx, sy in EXTERIOR:
        tile(out / f"{name}.jpg", pattern, colour)
        values = {"name": title, "sizex": sx, "sizey": sy}
        if name in ELEVATION_OF:
            values["mimage"] = ELEVATION_OF[name]
        ini(out / f"{name}.atd", values)


def soft_tile(path: Path, pattern: str, colour: str) -> None:
    """A colour with its pattern's dark parts only shaded, for inside faces
    seen close up."""
    if not pattern or pattern in SHADED:
        return tile(path, pattern, colour)
    picture(path, ["-size", f"{SIZE}x{SIZE}", pattern, "+level", "78%,100%",
                   "(", "-size", f"{SIZE}x{SIZE}", f"xc:{colour}", ")", "-compose", "multiply", "-composite"])


def interior() -> None:
    out = DATA / "内観"
    out.mkdir(exist_ok=True)
    ini(out / "default.atd", {"sizex": 900, "sizey": 900, "ambient": INTERIOR_DAYLIGHT})
    for name, title, pattern, colour, sx, sy in interior_pictures():
        soft_tile(out / f"{name}.jpg", pattern, colour)
        ini(out / f"{name}.atd", {"name": title, "sizex": sx, "sizey": sy})


def backgrounds() -> None:
    sky = DATA / "背景"
    sky.mkdir(exist_ok=True)
    ini(sky / "default.atd", {"sizex": 20000, "sizey": 10000})
    for name, top, bottom in BACKGROUNDS:
        picture(sky / f"{name}.jpg", ["-size", "256x128", f"gradient:{top}-{bottom}"])
        ini(sky / f"{name}.atd", {"name": name})


def wallpapers() -> None:
    walls = DATA / "テクスチャ" / "壁紙"
    walls.mkdir(parents=True, exist_ok=True)
    ini(walls / "default.atd", {"sizex": 900, "sizey": 900, "ambient": INTERIOR_DAYLIGHT})
    for name, colour in WALLPAPERS:
        tile(walls / f"{name}.jpg", "plaster", colour)
        ini(walls / f"{name}.atd", {"name": f"壁紙 {name}"})


def elevation() -> None:
    for kind, name, source in ELEVATION:
        folder = DATA / "立面" / "テクスチャ" / kind
        folder.mkdir(parents=True, exist_ok=True)
        subprocess.run(["convert", "-size", f"{SIZE}x{SIZE}", source, "-type", "TrueColor",
                        f"BMP3:{folder / (name + '.bmp')}"], check=True)


GROUPS = {"exterior": exterior, "interior": interior, "backgrounds": backgrounds,
          "wallpapers": wallpapers, "elevation": elevation}


def main() -> None:
    names = sys.argv[1:] or list(GROUPS)
    for name in names:
        if name not in GROUPS:
            sys.exit(f"unknown group {name}; choose from {', '.join(GROUPS)}")
        GROUPS[name]()


if __name__ == "__main__":
    main()
