#!/usr/bin/python3
"""Overview sheets of the generated pictures, for looking at them (not assets).

    contact_sheets.py OUTPUT_DIR [texts|sprites|screens|engine]...
"""

import os
import sys

from PIL import Image, ImageDraw

import common as C
import manifest as M

BG = (238, 238, 240, 255)


def load(asset_id):
    return Image.open(C.out_path(asset_id)).convert("RGBA")


def stack(items, width, bg=BG, gap=6):
    """Packs pictures into rows no wider than `width`."""
    rows, row, x, h = [], [], 0, 0
    for im in items:
        if row and x + im.width > width:
            rows.append((row, h))
            row, x, h = [], 0, 0
        row.append(im)
        x += im.width + gap
        h = max(h, im.height)
    if row:
        rows.append((row, h))
    total = sum(h + gap for _, h in rows) + gap
    out = Image.new("RGBA", (width, max(total, 1)), bg)
    y = gap
    for row, h in rows:
        x = gap
        for im in row:
            out.alpha_composite(im, (x, y))
            x += im.width + gap
        y += h + gap
    return out


def texts(out_dir):
    for lang in M.LANGUAGES:
        items = [load(a) for a, _n, l, *_ in M.text_files() if l == lang]
        stack(items, 1400).save(os.path.join(out_dir, "texts_%s.png" % lang))


def sprites(out_dir):
    groups = {
        "actors": ["assets/images/player.png", "assets/images/enemy.png", "assets/images/player_bullet.png",
                   "assets/images/enemy_bullet.png"],
        "bosses": ["assets/images/boss_%s.png" % b for b in ("1", "2", "3", "4", "4_true")],
        "effects": [a for a in M.SHEETS if "explosion" in a or "appearance" in a],
        "life": [a for a in M.SHEETS if "player_l" in a or "extend" in a],
        "particles": [a for a in M.SHEETS if "particles" in a],
    }
    for name, ids in groups.items():
        items = []
        for a in ids:
            im = load(a)
            fw, fh = M.SHEETS[a]["frame"]
            # first frames of each sheet, scaled down when large
            n = min(M.SHEETS[a]["count"], 12)
            step = max(1, M.SHEETS[a]["count"] // n)
            frames = C.sheet_frames(a, im)[::step][:n]
            scale = 1 if fw <= 140 else 140 / fw
            frames = [f.resize((int(fw * scale), int(fh * scale)), Image.LANCZOS) for f in frames]
            items.append(stack(frames, 1800, bg=BG))
        stack(items, 1800, bg=(200, 200, 205, 255)).save(os.path.join(out_dir, "sprites_%s.png" % name))


def screens(out_dir):
    for a, size in M.IMAGES.items():
        if a.startswith("gx/"):
            continue
        im = load(a)
        if im.width > 1000:
            im = im.resize((im.width // 2, im.height // 2), Image.LANCZOS)
        bg = Image.new("RGBA", im.size, (120, 120, 130, 255) if "logo" in a or "content" in a else BG)
        bg.alpha_composite(im)
        bg.save(os.path.join(out_dir, "screen_" + os.path.basename(a)))


def engine(out_dir):
    items = []
    for rel, (size, _cls) in M.ENGINE_IMAGES.items():
        im = Image.open(os.path.join(C.ROOT, "src/gx/assets", rel)).convert("RGBA")
        k = max(1, 64 // max(im.size))
        im = im.resize((im.width * k, im.height * k), Image.NEAREST)
        items.append(im)
    for a in ("gx/images/ui/button.png", "gx/images/logo/default.png"):
        im = load(a)
        items.append(im.resize((im.width * 4, im.height * 4), Image.NEAREST))
    stack(items, 1000, bg=(60, 60, 70, 255)).save(os.path.join(out_dir, "engine.png"))


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    parts = sys.argv[2:] or ["texts", "sprites", "screens", "engine"]
    for p in parts:
        globals()[p](out_dir)


if __name__ == "__main__":
    main()
