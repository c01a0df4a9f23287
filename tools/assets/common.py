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
# A frame cut into pieces (manifest PIECE_SHEETS) stores each piece with this many of the frame's
# pixels around it (transparent past the frame's edge): a smoothed draw of a piece's edge reads
# there what it read of the whole frame, also where the next piece of the frame lies.
PIECE_APRON = 1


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


def _grown(mask, by):
    """The mask with every pixel within `by` pixels (across or diagonally) of one of it."""
    h, w = mask.shape
    padded = np.pad(mask, by)
    out = np.zeros_like(mask)
    for dy in range(2 * by + 1):
        for dx in range(2 * by + 1):
            out |= padded[dy:dy + h, dx:dx + w]
    return out


def frame_pieces(mask, tile):
    """Rectangles (x, y, w, h) of a frame that overlap none of the others and together hold every
    pixel of `mask`: the runs of the cells of a grid `tile` pixels wide that hold some of it, row
    by row, each joined with the run below it when that spans the same columns, and then cut to
    the box of the mask inside it."""
    h, w = mask.shape
    rows, cols = (h + tile - 1) // tile, (w + tile - 1) // tile
    held = np.zeros((rows, cols), dtype=bool)
    for r in range(rows):
        for c in range(cols):
            held[r, c] = mask[r * tile:(r + 1) * tile, c * tile:(c + 1) * tile].any()
    runs = []  # [first column, first row, columns, rows]
    for r in range(rows):
        c = 0
        while c < cols:
            if not held[r, c]:
                c += 1
                continue
            end = c
            while end < cols and held[r, end]:
                end += 1
            above = next((run for run in runs if run[0] == c and run[2] == end - c and run[1] + run[3] == r), None)
            if above is not None:
                above[3] += 1
            else:
                runs.append([c, r, end - c, 1])
            c = end
    pieces = []
    for c, r, n, m in runs:
        x0, y0 = c * tile, r * tile
        ys, xs = np.nonzero(mask[y0:min(h, (r + m) * tile), x0:min(w, (c + n) * tile)])
        pieces.append((x0 + int(xs.min()), y0 + int(ys.min()), int(xs.max() - xs.min()) + 1,
                       int(ys.max() - ys.min()) + 1))
    return pieces


def pack_frames(picture, frame_w, frame_h, count, columns, tile=None):
    """The grid sheet `picture` (any mode Pillow crops) packed: each frame cut to the box of its
    visible pixels (with PACK_MARGIN), or with `tile` to the pieces of them (frame_pieces, each
    stored with PIECE_APRON), repeats stored once. Returns the packed picture (same mode and
    palette) and, per frame, (x, y, width, height, offset x, offset y) for each of its pieces (a
    frame cut to its box is one piece): where it lies on the packed picture and where in the
    frame. A frame that shows nothing gets the packed picture's transparent top-left pixel."""
    alpha = np.asarray(picture.convert("RGBA"))[..., 3]
    pixels = np.asarray(picture)
    transparent = 0
    if picture.mode == "P":
        # the index that is fully transparent fills the empty parts
        rgba = np.asarray(picture.convert("RGBA")).reshape(-1, 4)
        transparent = int(pixels.reshape(-1)[np.argmax(rgba[:, 3] == 0)])
    # What is stored: blocks of pixels (with their apron), each with the place of its piece in it.
    apron = 0 if tile is None else PIECE_APRON
    spacing = PACK_GAP if tile is None else 0
    layouts, keys, blocks = [], {}, []
    for i in range(count):
        fx, fy = (i % columns) * frame_w, (i // columns) * frame_h
        shown = alpha[fy:fy + frame_h, fx:fx + frame_w] != 0
        if not shown.any():
            layouts.append(None)
            continue
        if tile is None:
            ys, xs = np.nonzero(shown)
            x0 = max(0, xs.min() - PACK_MARGIN)
            y0 = max(0, ys.min() - PACK_MARGIN)
            x1 = min(frame_w, xs.max() + 1 + PACK_MARGIN)
            y1 = min(frame_h, ys.max() + 1 + PACK_MARGIN)
            boxes = [(int(x0), int(y0), int(x1 - x0), int(y1 - y0))]
        else:
            boxes = frame_pieces(_grown(shown, PACK_MARGIN), tile)
        framed = np.pad(pixels[fy:fy + frame_h, fx:fx + frame_w], apron, constant_values=transparent)
        layout = []
        for x0, y0, w, h in boxes:
            block = framed[y0:y0 + h + 2 * apron, x0:x0 + w + 2 * apron]
            key = (x0, y0, block.tobytes(), w) if tile is None else (w, h, block.tobytes())
            if key not in keys:
                keys[key] = len(blocks)
                blocks.append(block)
            layout.append((keys[key], x0, y0, w, h))
        layouts.append(layout)
    sizes = [(b.shape[1] + spacing, b.shape[0] + spacing) for b in blocks]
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
    # Transparent rows and columns before the first block: the top-left pixel, which a frame that
    # shows nothing draws, has transparent pixels around it.
    border = PACK_GAP + apron
    packed = Image.new(picture.mode, (width + border, height + border), 0)
    if picture.mode == "P":
        packed.putpalette(picture.getpalette())
        if "transparency" in picture.info:
            packed.info["transparency"] = picture.info["transparency"]
        packed.paste(transparent, (0, 0, packed.width, packed.height))
    for block, (px, py) in zip(blocks, places):
        packed.paste(Image.fromarray(block, picture.mode) if picture.mode in ("P", "L") else
                     Image.fromarray(block), (px + border, py + border))
    frames = []
    for layout in layouts:
        if layout is None:
            frames.append((0, 0, 1, 1, 0, 0))
            continue
        pieces = ()
        for k, ox, oy, w, h in layout:
            px, py = places[k]
            pieces += (px + border + apron, py + border + apron, w, h, ox, oy)
        frames.append(pieces)
    return packed, frames


def pieces_of(frame):
    """A frame of the PACKED_FRAMES list as its pieces, (x, y, w, h, offset x, offset y) each."""
    return [tuple(frame[k:k + 6]) for k in range(0, len(frame), 6)]


def pack_sheet(asset_id):
    """Packs the saved grid sheet of `asset_id` (see pack_frames) in place, keeping its palette,
    and writes its frames into the PACKED_FRAMES list."""
    sheet_layout = M.SHEETS[asset_id]
    path = out_path(asset_id)
    picture = Image.open(path)
    picture.load()
    fw, fh = sheet_layout["frame"]
    packed, frames = pack_frames(picture, fw, fh, sheet_layout["count"], sheet_layout["columns"],
                                 M.PIECE_SHEETS.get(asset_id))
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
    for pieces in read_packed_frames()[asset_id][2]:
        frame = Image.new("RGBA", (fw, fh), (0, 0, 0, 0))
        for x, y, w, h, ox, oy in pieces_of(pieces):
            frame.paste(picture.crop((x, y, x + w, y + h)), (ox, oy))
        frames.append(frame)
    return frames


def read_packed_frames(root=None):
    """The PACKED_FRAMES list (of the tree at `root`, this one by default): asset id -> (frame
    width, frame height, [(x, y, w, h, ox, oy, ...)]), a frame's numbers six for each of its
    pieces (pieces_of)."""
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
             "# frame count, then one line a frame: x y width height on the image, offset x y in the frame;",
             "# a frame drawn in pieces gives these six numbers for each of its pieces on its line."]
    for sid in sorted(sheets):
        w, h, fr = sheets[sid]
        lines.append("%s %d %d %d" % (sid, w, h, len(fr)))
        lines += [" ".join("%d" % v for v in f) for f in fr]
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
