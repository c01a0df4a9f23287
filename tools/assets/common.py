"""Shared helpers of the picture generators: paths, colours, deterministic PNG
output, supersampled vector drawing and frame sheets."""

import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import manifest as M

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Palette. The play field is light (about #EEEEF0), so actors and bullets use
# saturated colours with dark rims.
INK = (30, 38, 78)          # deep indigo, text and outlines
INK_SOFT = (96, 104, 128)   # slate grey
PAPER = (244, 244, 247)
ACCENT = (255, 140, 66)     # warm orange glow
TEAL = (34, 150, 170)
TEAL_DARK = (18, 64, 84)
CRIMSON = (214, 52, 86)
CRIMSON_DARK = (80, 14, 34)

FONT_LATIN = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
FONT_LATIN_REGULAR = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf"
# Comfortaa draws lowercase Cyrillic in the Bulgarian forms (п like n, т like m);
# Russian texts use Manrope, whose upright forms sit beside Comfortaa in weight and
# proportions.
FONT_RUSSIAN = "/usr/share/fonts/truetype/manrope/Manrope-SemiBold.ttf"
FONT_JAPANESE = "/usr/share/fonts/opentype/mplus/Mplus1-Bold.otf"
FONT_JAPANESE_REGULAR = "/usr/share/fonts/opentype/mplus/Mplus1-Medium.otf"


def out_path(asset_id):
    return os.path.join(ROOT, M._disk(asset_id))


def as_saved(img, palette=False):
    """The picture as save writes it: RGBA, or with `palette` 256 colours with transparency."""
    img = img.convert("RGBA")
    # fully transparent pixels carry no colour: keeps files small and edges clean
    a = np.array(img)
    a[a[:, :, 3] == 0] = 0
    img = Image.fromarray(a, "RGBA")
    if palette:
        img = img.quantize(256, method=Image.Quantize.LIBIMAGEQUANT)
    return img


def save(img, asset_id_or_path, palette=False):
    """Saves a picture as an 8-bit RGBA PNG, or with `palette` as a 256-colour PNG
    with transparency (sprite sheets: about a quarter of the size, no visible
    difference); the bytes depend only on the pixels."""
    path = asset_id_or_path if os.path.isabs(asset_id_or_path) else out_path(asset_id_or_path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    as_saved(img, palette).save(path, format="PNG", optimize=True)


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def mix(c1, c2, t):
    return tuple(int(round(c1[i] + (c2[i] - c1[i]) * t)) for i in range(3))


class Canvas:
    """A square or rectangular drawing at SS times the final size, with
    coordinates given in final pixels and the origin at the centre."""

    SS = 4

    def __init__(self, w, h=None):
        self.w, self.h = w, (h if h is not None else w)
        self.img = Image.new("RGBA", (self.w * self.SS, self.h * self.SS), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.img)

    def p(self, x, y):
        return ((x + self.w / 2) * self.SS, (y + self.h / 2) * self.SS)

    def poly(self, pts, fill=None, outline=None, width=0):
        pp = [self.p(x, y) for x, y in pts]
        self.draw.polygon(pp, fill=fill)
        if outline and width:
            self.draw.line(pp + [pp[0]], fill=outline, width=max(1, int(width * self.SS)), joint="curve")

    def circle(self, x, y, r, fill=None, outline=None, width=0):
        cx, cy = self.p(x, y)
        rr = r * self.SS
        self.draw.ellipse([cx - rr, cy - rr, cx + rr, cy + rr], fill=fill, outline=outline,
                          width=max(0, int(width * self.SS)))

    def ellipse(self, x, y, rx, ry, fill=None, outline=None, width=0):
        cx, cy = self.p(x, y)
        self.draw.ellipse([cx - rx * self.SS, cy - ry * self.SS, cx + rx * self.SS, cy + ry * self.SS],
                          fill=fill, outline=outline, width=max(0, int(width * self.SS)))

    def line(self, pts, fill, width):
        self.draw.line([self.p(x, y) for x, y in pts], fill=fill, width=max(1, int(width * self.SS)), joint="curve")

    def result(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def rotate_pts(pts, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(x * c - y * s, x * s + y * c) for x, y in pts]


def glow(img, radius, color, strength=1.0, margin=0):
    """A soft halo in `color` under the opaque parts of `img`; with `margin`, the
    halo fades to nothing over that many pixels at the top and bottom edges."""
    alpha = img.split()[3].filter(ImageFilter.GaussianBlur(radius))
    alpha = alpha.point(lambda v: min(255, int(v * strength)))
    if margin:
        h = img.height
        y = np.arange(h, dtype=float)
        taper = np.clip(np.minimum(y, h - 1 - y) / margin, 0, 1)[:, None]
        alpha = Image.fromarray((np.asarray(alpha, dtype=float) * taper).astype(np.uint8), "L")
    halo = Image.new("RGBA", img.size, rgba(color, 0))
    halo.putalpha(alpha)
    return Image.alpha_composite(halo, img)


def sheet(frames, columns):
    """Lays equal frames out in rows, left to right, top row first."""
    fw, fh = frames[0].size
    rows = (len(frames) + columns - 1) // columns
    out = Image.new("RGBA", (fw * columns, fh * rows), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        out.paste(f, ((i % columns) * fw, (i // columns) * fh))
    return out


def grid_sheet(asset_id, frame_fn):
    """frame_fn(i, count) rendered for every frame of the sheet, laid out in its grid and in
    the sheet's colours (256 of them), as save_sheet saves it before any packing."""
    layout = M.SHEETS[asset_id]
    frames = [frame_fn(i, layout["count"]) for i in range(layout["count"])]
    assert frames[0].size == layout["frame"], (asset_id, frames[0].size)
    img = sheet(frames, layout["columns"])
    assert img.size == layout["size"], (asset_id, img.size)
    return as_saved(img, palette=True)


def save_sheet(asset_id, frame_fn):
    """Renders frame_fn(i, count) for every frame of the sheet and saves it (packed when the
    manifest says so: see pack_sheet)."""
    path = out_path(asset_id)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    grid_sheet(asset_id, frame_fn).save(path, format="PNG", optimize=True)
    if asset_id in M.PACKED_SHEETS:
        pack_sheet(asset_id)


# A packed sheet leaves this many transparent pixels between its frames, and keeps this many of a
# frame's transparent pixels around what it shows: a smoothed draw of a frame's edge reads
# transparent texels there, as it did beside the frame on the grid, and also where what the frame
# shows reaches its edge (on the grid the next frame lay there).
PACK_GAP = 1
PACK_MARGIN = 1


def _skyline_pack(sizes, width):
    """Places rectangles (w, h), tallest first, at the lowest place of a skyline `width` wide;
    returns their top-left corners and the height used."""
    sky = np.zeros(width, dtype=np.int64)
    places = [None] * len(sizes)
    for i in sorted(range(len(sizes)), key=lambda k: (-sizes[k][1], -sizes[k][0], k)):
        w, h = sizes[i]
        tops = np.lib.stride_tricks.sliding_window_view(sky, w).max(axis=1)
        x = int(np.argmin(tops))
        y = int(tops[x])
        sky[x:x + w] = y + h
        places[i] = (x, y)
    return places, int(sky.max())


def pack_frames(picture, frame_w, frame_h, count, columns):
    """The grid sheet `picture` (any mode Pillow crops) packed: each frame cut to the box of its
    visible pixels (with PACK_MARGIN), repeats stored once. Returns the packed picture (same mode
    and palette) and, per frame, (x, y, width, height, offset x, offset y): where its box lies on
    the packed picture and where in the frame. A frame that shows nothing gets the packed
    picture's transparent top-left pixel."""
    alpha = np.asarray(picture.convert("RGBA"))[..., 3]
    pixels = np.asarray(picture)
    boxes, keys, unique = [], {}, []
    for i in range(count):
        fx, fy = (i % columns) * frame_w, (i // columns) * frame_h
        ys, xs = np.nonzero(alpha[fy:fy + frame_h, fx:fx + frame_w])
        if len(ys) == 0:
            boxes.append(None)
            continue
        x0 = max(0, xs.min() - PACK_MARGIN)
        y0 = max(0, ys.min() - PACK_MARGIN)
        x1 = min(frame_w, xs.max() + 1 + PACK_MARGIN)
        y1 = min(frame_h, ys.max() + 1 + PACK_MARGIN)
        key = (x0, y0, pixels[fy + y0:fy + y1, fx + x0:fx + x1].tobytes(), x1 - x0)
        if key not in keys:
            keys[key] = len(unique)
            unique.append((fx + x0, fy + y0, x1 - x0, y1 - y0))
        boxes.append((keys[key], int(x0), int(y0)))
    sizes = [(w + PACK_GAP, h + PACK_GAP) for _x, _y, w, h in unique]
    area = sum(w * h for w, h in sizes)
    widest = max(w for w, _h in sizes)
    best = None
    for width in range(max(widest, int(math.sqrt(area) * 0.7)), int(math.sqrt(area) * 2) + widest, 4):
        places, height = _skyline_pack(sizes, width)
        if width + PACK_GAP > 4096 or height + PACK_GAP > 4096:
            continue
        cost = (width + PACK_GAP) * (height + PACK_GAP)
        if best is None or cost < best[0]:
            best = (cost, width, height, places)
    _cost, width, height, places = best
    packed = Image.new(picture.mode, (width + PACK_GAP, height + PACK_GAP), 0)
    if picture.mode == "P":
        packed.putpalette(picture.getpalette())
        if "transparency" in picture.info:
            packed.info["transparency"] = picture.info["transparency"]
    transparent = 0
    if picture.mode == "P":
        # the index that is fully transparent fills the empty parts
        rgba = np.asarray(picture.convert("RGBA")).reshape(-1, 4)
        idx = np.asarray(picture).reshape(-1)
        transparent = int(idx[np.argmax(rgba[:, 3] == 0)])
        packed.paste(transparent, (0, 0, packed.width, packed.height))
    for (sx, sy, w, h), (px, py) in zip(unique, places):
        packed.paste(picture.crop((sx, sy, sx + w, sy + h)), (px + PACK_GAP, py + PACK_GAP))
    layout = []
    for box in boxes:
        if box is None:
            layout.append((0, 0, 1, 1, 0, 0))
            continue
        k, ox, oy = box
        px, py = places[k]
        layout.append((px + PACK_GAP, py + PACK_GAP, unique[k][2], unique[k][3], ox, oy))
    return packed, layout


def pack_sheet(asset_id):
    """Packs the saved grid sheet of `asset_id` (see pack_frames) in place, keeping its palette,
    and writes its frames into the PACKED_FRAMES list."""
    sheet_layout = M.SHEETS[asset_id]
    path = out_path(asset_id)
    picture = Image.open(path)
    picture.load()
    fw, fh = sheet_layout["frame"]
    packed, frames = pack_frames(picture, fw, fh, sheet_layout["count"], sheet_layout["columns"])
    packed.save(path, format="PNG", optimize=True, **({"transparency": packed.info["transparency"]}
                                                      if "transparency" in packed.info else {}))
    write_packed_frames(asset_id, fw, fh, frames)


def sheet_frames(asset_id, picture):
    """The frames of a sheet's picture (RGBA), as a grid or, packed, from the PACKED_FRAMES list."""
    layout = M.SHEETS[asset_id]
    fw, fh = layout["frame"]
    picture = picture.convert("RGBA")
    if asset_id not in M.PACKED_SHEETS:
        cols = layout["columns"]
        return [picture.crop(((i % cols) * fw, (i // cols) * fh, (i % cols + 1) * fw, (i // cols + 1) * fh))
                for i in range(layout["count"])]
    frames = []
    for x, y, w, h, ox, oy in read_packed_frames()[asset_id][2]:
        frame = Image.new("RGBA", (fw, fh), (0, 0, 0, 0))
        frame.paste(picture.crop((x, y, x + w, y + h)), (ox, oy))
        frames.append(frame)
    return frames


def read_packed_frames(root=None):
    """The PACKED_FRAMES list (of the tree at `root`, this one by default): asset id -> (frame
    width, frame height, [(x, y, w, h, ox, oy)])."""
    path = os.path.join(root, M.PACKED_FRAMES) if root else out_path(M.PACKED_FRAMES)
    sheets, current = {}, None
    if not os.path.exists(path):
        return sheets
    with open(path, encoding="ascii") as f:
        for line in f:
            parts = line.split()
            if not parts or parts[0].startswith("#"):
                continue
            if parts[0].startswith("assets/"):
                current = parts[0]
                sheets[current] = (int(parts[1]), int(parts[2]), [])
            else:
                sheets[current][2].append(tuple(int(v) for v in parts))
    return sheets


def write_packed_frames(asset_id, frame_w, frame_h, frames):
    sheets = read_packed_frames()
    sheets[asset_id] = (frame_w, frame_h, frames)
    lines = ["# Frames of the packed sheets: a line with the image, its frame width and height and",
             "# frame count, then one line a frame: x y width height on the image, offset x y in the frame."]
    for sid in sorted(sheets):
        w, h, fr = sheets[sid]
        lines.append("%s %d %d %d" % (sid, w, h, len(fr)))
        lines += ["%d %d %d %d %d %d" % f for f in fr]
    path = out_path(M.PACKED_FRAMES)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def ease_out(t):
    return 1 - (1 - t) ** 3


def ease_in(t):
    return t ** 3


def clamp01(t):
    return max(0.0, min(1.0, t))
