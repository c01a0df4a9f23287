#!/usr/bin/python3
"""The engine's own pictures: preloader glow and vignette, logo, on-screen
controls sheet and its frame list, mouse cursor, debugger icons, the default
image and the button image."""

import math
import os
import shutil

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import common as C
import manifest as M

GX = os.path.join(C.ROOT, "src/gx/assets")

# The engine logo: five areas of a 100 x 100 box.
LOGO = [
    ((0x00, 0xB9, 0x22), [(50, 13), (51, 13), (87, 50), (87, 51), (51, 87), (50, 87), (13, 51), (13, 50)]),
    ((0xFF, 0xC1, 0x32), [(0, 0), (25, 0), (50, 13), (13, 50), (0, 25)]),
    ((0xF5, 0x27, 0x4E), [(100, 0), (75, 0), (51, 13), (87, 50), (100, 25)]),
    ((0x36, 0x41, 0xFF), [(0, 100), (25, 100), (50, 87), (13, 51), (0, 75)]),
    ((0x04, 0xCD, 0xFB), [(100, 100), (75, 100), (51, 87), (87, 51), (100, 75)]),
]


def save_gx(img, rel):
    C.save(img, os.path.join(GX, rel))


def logo(size):
    ss = 8
    img = Image.new("RGBA", (size * ss, size * ss), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    k = size * ss / 100
    for col, pts in LOGO:
        d.polygon([(x * k, y * k) for x, y in pts], fill=C.rgba(col))
    return img.resize((size, size), Image.LANCZOS)


def radial_alpha(size, fn, color):
    y, x = np.mgrid[0:size, 0:size]
    c = (size - 1) / 2
    dx, dy = (x - c) / c, (y - c) / c
    a = np.clip(fn(dx, dy), 0, 1) * 255
    rgb = np.zeros((size, size, 3)) + np.array(color)
    return Image.fromarray(np.dstack([rgb, a]).astype(np.uint8), "RGBA")


def logo_light():
    return radial_alpha(64, lambda dx, dy: (1 - np.clip(np.hypot(dx, dy), 0, 1)) ** 1.6 * 1.25, (0x00, 0x6E, 0xA1))


def logo_corners():
    def fn(dx, dy):
        r = np.hypot(dx, dy)  # 1 at the middle of an edge, about 1.41 in a corner
        return np.clip((r - 0.55) / 0.86, 0, 1) ** 1.5 * 0.84
    return radial_alpha(64, fn, (0, 0, 0))


def virtual_input():
    w, h = M.ENGINE_IMAGES["images/system/virtual_input.png"][0]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    f = ImageFont.truetype(C.FONT_LATIN, 22)
    arrows = {"up": 0, "right": 90, "down": 180, "left": 270}
    states = [((70, 80, 110), 200), ((100, 116, 160), 220), ((40, 44, 64), 240)]
    for name, x, y, fw, fh in M.VIRTUAL_INPUT_FRAMES:
        if name in ("base", "thumb"):
            c = C.Canvas(fw, fh)
            r = fw / 2 - 2
            c.circle(0, 0, r, fill=C.rgba((60, 66, 96), 150 if name == "base" else 220),
                     outline=C.rgba((230, 234, 246), 220), width=2)
            if name == "base":
                c.circle(0, 0, r * 0.55, outline=C.rgba((230, 234, 246), 90), width=1.5)
            img.alpha_composite(c.result(), (x, y))
            continue
        for s, (fill, alpha) in enumerate(states):
            c = C.Canvas(44, 45)
            c.circle(0, 0, 20, fill=C.rgba(fill, alpha), outline=C.rgba((230, 234, 246), 230), width=2)
            if name in arrows:
                tri = C.rotate_pts([(0, -9), (8, 6), (-8, 6)], arrows[name])
                c.poly(tri, fill=C.rgba((255, 255, 255)))
            cell = c.result()
            if name not in arrows:
                d = ImageDraw.Draw(cell)
                d.text((22, 23), name.upper(), font=f, fill=(255, 255, 255, 255), anchor="mm")
            img.alpha_composite(cell, (x + 44 * s, y))
    return img


def cursor():
    ss = 8
    w, h = 24, 32
    img = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    arrow = [(0.5, 0.5), (0.5, 25), (6.5, 19.5), (10.5, 29), (15, 27), (11, 18), (19, 18)]
    pts = [(x * ss, y * ss) for x, y in arrow]
    d.polygon(pts, fill=(214, 222, 238, 255))
    inner = [(2.5, 5), (2.5, 20), (6.8, 16.2), (10, 24), (12.6, 22.8), (9.2, 15.5), (14.5, 15.5)]
    d.polygon([(x * ss, y * ss) for x, y in inner], fill=(255, 255, 255, 255))
    d.line(pts + [pts[0]], fill=(24, 28, 48, 255), width=int(1.6 * ss), joint="curve")
    return img.resize((w, h), Image.LANCZOS)


# --- debugger icons, drawn on a pixel grid -----------------------------------

W = (255, 255, 255, 255)


def icon(size):
    return Image.new("RGBA", size, (0, 0, 0, 0))


def put(img, pts, color=W):
    for x, y in pts:
        img.putpixel((x, y), color)


def arrows_diag(size, outwards):
    img = icon((size, size))
    n = size - 1
    heads = [((0, 0), (1, 1)), ((n, 0), (-1, 1)), ((0, n), (1, -1)), ((n, n), (-1, -1))]
    for (x, y), (sx, sy) in heads:
        if outwards:
            put(img, [(x, y), (x + sx, y), (x + 2 * sx, y), (x, y + sy), (x, y + 2 * sy), (x + sx, y + sy), (x + 2 * sx, y + 2 * sy)])
        else:
            cx, cy = x + 3 * sx, y + 3 * sy
            put(img, [(cx, cy), (cx - sx, cy), (cx - 2 * sx, cy), (cx, cy - sy), (cx, cy - 2 * sy), (cx - sx, cy - sy), (cx - 2 * sx, cy - 2 * sy)])
    return img


def double_arrow(size, direction):
    img = icon((size, size))
    n = size - 1
    m = size // 2
    if direction == "x":
        line = [(x, m) for x in range(size)]
        heads = [(1, m - 1), (1, m + 1), (2, m - 2), (2, m + 2), (n - 1, m - 1), (n - 1, m + 1), (n - 2, m - 2), (n - 2, m + 2)]
    elif direction == "y":
        line = [(m, y) for y in range(size)]
        heads = [(m - 1, 1), (m + 1, 1), (m - 2, 2), (m + 2, 2), (m - 1, n - 1), (m + 1, n - 1), (m - 2, n - 2), (m + 2, n - 2)]
    else:
        line = [(i, i) for i in range(size)]
        heads = [(1, 0), (2, 0), (3, 0), (0, 1), (0, 2), (0, 3), (n - 1, n), (n - 2, n), (n - 3, n), (n, n - 1), (n, n - 2), (n, n - 3)]
    put(img, line + heads)
    return img


def smooth_icon(size, draw_fn):
    c = C.Canvas(*size)
    draw_fn(c)
    return c.result()


def debug_icons():
    out = {}
    out["images/debug/maximize_button.png"] = arrows_diag(10, True)
    out["images/debug/minimize_button.png"] = arrows_diag(10, False)

    def rotate_arrow(c):
        c.draw.arc([c.p(-3.6, -3.6), c.p(3.6, 3.6)], 40 * 1, 320, fill=W, width=int(1.3 * c.SS))
        c.poly([(1.6, -4.8), (4.6, -2.6), (1.2, -1.2)], fill=W)
    out["images/debug/transform_cursor_rotate.png"] = smooth_icon((10, 10), rotate_arrow)
    out["images/debug/transform_cursor_scale_xy.png"] = double_arrow(10, "xy")
    out["images/debug/transform_cursor_scale_x.png"] = double_arrow(10, "x")
    out["images/debug/transform_cursor_scale_y.png"] = double_arrow(10, "y")
    cross = icon((11, 11))
    put(cross, [(5, i) for i in range(11)] + [(i, 5) for i in range(11)])
    out["images/debug/transform_cursor_default.png"] = cross
    out["images/debug/cursor_cross.png"] = cross
    tool = icon((11, 11))
    put(tool, [(i, 1) for i in range(1, 10)] + [(i, 9) for i in range(1, 10)] + [(1, i) for i in range(1, 10)] + [(9, i) for i in range(1, 10)])
    for x0, y0 in ((8, 0), (0, 8), (8, 8)):
        put(tool, [(x0 + i, y0 + j) for i in range(3) for j in range(3)])
    out["images/debug/transform_tool.png"] = tool
    mover = icon((11, 11))
    put(mover, [(5, i) for i in range(11)] + [(i, 5) for i in range(11)]
        + [(4, 1), (6, 1), (4, 9), (6, 9), (1, 4), (1, 6), (9, 4), (9, 6)])
    out["images/debug/mover_tool.png"] = mover

    def eraser(c):
        g = (200, 204, 212, 255)
        body = C.rotate_pts([(-2.2, -5), (2.2, -5), (2.2, 5), (-2.2, 5)], 45)
        c.poly(body, outline=g, width=1)
        c.poly(C.rotate_pts([(-2.2, -5), (2.2, -5), (2.2, 0), (-2.2, 0)], 45), fill=g)
    out["images/debug/eraser_tool.png"] = smooth_icon((11, 11), eraser)
    handle = icon((10, 10))
    for k in (3, 6, 9):
        for i in range(k + 1):
            x, y = 9 - k + i, 9 - i
            if 0 <= x < 10 and 0 <= y < 10:
                handle.putpixel((x, y), (0, 0, 0, 166))
            if 0 <= x + 1 < 10 and 0 <= y < 10:
                handle.putpixel((x + 1, y), (255, 255, 255, 166))
    out["images/debug/window_handle.png"] = handle

    def pen(c):
        c.line([(-4.2, 4.2), (3.6, -3.6)], fill=(255, 255, 255, 150), width=2)
        c.poly([(-5.2, 5.2), (-4.6, 2.6), (-2.6, 4.6)], fill=W)
    out["images/debug/interactive.png"] = smooth_icon((11, 11), pen)
    close = icon((8, 8))
    put(close, [(i, i) for i in range(8)] + [(7 - i, i) for i in range(8)])
    out["images/debug/close_button.png"] = close
    right = icon((11, 11))
    for x in range(6):
        put(right, [(x + 2, y) for y in range(x, 11 - x)])
    out["images/debug/arrow_right.png"] = right
    out["images/debug/arrow_left.png"] = right.transpose(Image.FLIP_LEFT_RIGHT)

    def chevron(c):
        c.line([(-2.5, -3.8), (1.8, 0), (-2.5, 3.8)], fill=W, width=1.6)
    out["images/debug/console.png"] = smooth_icon((11, 11), chevron)

    def stroke(c):
        c.poly([(-5.5, 5.5), (-5.5, 2.5), (5.2, -5.2), (-2.5, 5.5)], fill=W)
    out["images/debug/bitmap_log.png"] = smooth_icon((11, 11), stroke)

    def watch(c):
        c.circle(-1, -1, 3.4, outline=(240, 242, 248, 255), width=1.3)
        c.line([(1.6, 1.6), (4.6, 4.6)], fill=(240, 242, 248, 255), width=1.8)
    out["images/debug/watch.png"] = smooth_icon((11, 11), watch)
    stats = icon((11, 11))
    for x0, hgt in ((1, 3), (4, 6), (7, 8)):
        put(stats, [(x0 + i, 9 - j) for i in range(2) for j in range(hgt)])
    out["images/debug/stats.png"] = stats
    log = icon((11, 11))
    put(log, [(x, y) for y in (1, 3, 5, 7, 9) for x in range(2, 9)])
    out["images/debug/log.png"] = log

    # A wire-frame cube on the pixel grid: the front face lower left, the back
    # face upper right, their corners joined by one-pixel diagonals.
    cube = icon((11, 11))
    for x0, y0 in ((0, 4), (4, 0)):
        put(cube, [(x0 + i, y0) for i in range(7)] + [(x0 + i, y0 + 6) for i in range(7)])
        put(cube, [(x0, y0 + i) for i in range(7)] + [(x0 + 6, y0 + i) for i in range(7)])
    for cx, cy in ((0, 4), (6, 4), (0, 10), (6, 10)):
        put(cube, [(cx + 1, cy - 1), (cx + 2, cy - 2), (cx + 3, cy - 3)])
    out["images/debug/draw_debug.png"] = cube
    out["images/debug/gx.png"] = logo(12)
    return out


def button():
    """A plain 80 x 20 button in three looks stacked: normal, hovered, pressed."""
    img = Image.new("RGBA", (80, 60), (0, 0, 0, 0))
    for k, (fill, rim) in enumerate([((226, 228, 238), (120, 126, 150)), ((244, 246, 252), (70, 110, 170)),
                                     ((190, 196, 214), (60, 66, 96))]):
        c = C.Canvas(80, 20)
        c.draw.rounded_rectangle([c.p(-39, -9), c.p(39, 9)], 5 * c.SS, fill=C.rgba(fill), outline=C.rgba(rim),
                                 width=int(1.5 * c.SS))
        img.alpha_composite(c.result(), (0, 20 * k))
    return img


def main():
    os.makedirs(os.path.join(GX, "data"), exist_ok=True)
    save_gx(logo_light(), "images/system/logo_light.png")
    save_gx(logo_corners(), "images/system/logo_corners.png")
    save_gx(logo(100), "images/system/logo.png")
    save_gx(virtual_input(), "images/system/virtual_input.png")
    save_gx(cursor(), "images/input/cursor.png")
    for rel, img in debug_icons().items():
        save_gx(img, rel)
    # the two cross cursors are one file under two names
    shutil.copyfile(os.path.join(GX, "images/debug/transform_cursor_default.png"), os.path.join(GX, "images/debug/cursor_cross.png"))
    with open(os.path.join(GX, "data/virtual_input.txt"), "w", encoding="ascii", newline="\n") as f:
        for name, x, y, w, h in M.VIRTUAL_INPUT_FRAMES:
            f.write("%s = %d %d %d %d\n" % (name, x, y, w, h))
    save_gx(button(), "images/ui/button.png")
    save_gx(logo(16), "images/logo/default.png")


if __name__ == "__main__":
    main()
