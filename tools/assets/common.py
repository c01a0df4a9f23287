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


def save(img, asset_id_or_path, palette=False):
    """Saves a picture as an 8-bit RGBA PNG, or with `palette` as a 256-colour PNG
    with transparency (sprite sheets: about a quarter of the size, no visible
    difference); the bytes depend only on the pixels."""
    path = asset_id_or_path if os.path.isabs(asset_id_or_path) else out_path(asset_id_or_path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img = img.convert("RGBA")
    # fully transparent pixels carry no colour: keeps files small and edges clean
    a = np.array(img)
    a[a[:, :, 3] == 0] = 0
    img = Image.fromarray(a, "RGBA")
    if palette:
        img = img.quantize(256, method=Image.Quantize.LIBIMAGEQUANT)
    img.save(path, format="PNG", optimize=True)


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


def save_sheet(asset_id, frame_fn):
    """Renders frame_fn(i, count) for every frame of the sheet and saves it."""
    layout = M.SHEETS[asset_id]
    frames = [frame_fn(i, layout["count"]) for i in range(layout["count"])]
    assert frames[0].size == layout["frame"], (asset_id, frames[0].size)
    img = sheet(frames, layout["columns"])
    assert img.size == layout["size"], (asset_id, img.size)
    save(img, asset_id, palette=True)


def ease_out(t):
    return 1 - (1 - t) ** 3


def ease_in(t):
    return t ** 3


def clamp01(t):
    return max(0.0, min(1.0, t))
