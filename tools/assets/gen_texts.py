#!/usr/bin/python3
"""Text pictures: every text name in each of its languages, as a two-frame
vertical strip: the normal look above, the highlighted look below."""

from PIL import Image, ImageDraw, ImageFilter, ImageFont

import common as C
import manifest as M

# font size in pixels per (frame height, style)
FONT_SIZE = {
    (M.SMALL, "text"): 23, (M.SMALL, "value"): 23, (M.SMALL, "glyph"): 28, (M.SMALL, "small"): 16,
    (M.MEDIUM, "text"): 30, (M.LARGE, "text"): 34,
}

NORMAL_FILL = (104, 112, 136)
NORMAL_RIM = (255, 255, 255)
HIGH_FILL = C.INK
HIGH_RIM = (255, 255, 255)
HIGH_GLOW = C.ACCENT
# the highlight glow fades out over this many pixels at a frame's top and bottom,
# so descenders never push it against the neighbouring frame
GLOW_MARGIN = 4

_font_cache = {}


def font(path, size):
    key = (path, size)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, size)
    return _font_cache[key]


def font_path(lang):
    return C.FONT_JAPANESE if lang == "ja" else C.FONT_LATIN


def ink_box(f, text):
    """Left, top, right, bottom of the inked pixels of text drawn at (0, 0)."""
    return ImageDraw.Draw(Image.new("L", (1, 1))).textbbox((0, 0), text, font=f)


def centre_line(f, lang):
    """The y, relative to the drawing origin, that should sit on the frame's middle line."""
    ref = "日本" if lang == "ja" else "Hx"
    _l, t, _r, b = ink_box(f, ref)
    return (t + b) / 2


def render_look(text, lang, size, width, height, x_text, highlighted):
    f = font(font_path(lang), size)
    img = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    y = height / 2 - centre_line(f, lang)
    rim = 2 if size >= 20 else 1.5
    if highlighted:
        d.text((x_text, y), text, font=f, fill=C.rgba(HIGH_FILL), stroke_width=int(round(rim)),
               stroke_fill=C.rgba(HIGH_RIM))
        return C.glow(img, 4.0, HIGH_GLOW, strength=1.4, margin=GLOW_MARGIN)
    d.text((x_text, y), text, font=f, fill=C.rgba(NORMAL_FILL), stroke_width=int(round(rim)),
           stroke_fill=C.rgba(NORMAL_RIM, 230))
    return img


def fitted_size(name, style, frame_h, text, lang):
    size = FONT_SIZE[(frame_h, style)]
    limit = M.VALUE_MAX_TEXT_WIDTH.get(name)
    if name in ("1920x1080", "1728x1080", "1440x1080", "720x960", "720x1280"):
        limit = M.SIZE_VALUE_MAX_TEXT_WIDTH
    if limit:
        while size > 12:
            l, _t, r, _b = ink_box(font(font_path(lang), size), text)
            if r - l <= limit:
                break
            size -= 1
    return size


def make_text(name, lang, frame_h, style, text):
    size = fitted_size(name, style, frame_h, text, lang)
    f = font(font_path(lang), size)
    l, _t, r, _b = ink_box(f, text)
    if name in M.GLYPH_BOXES:
        width, (g0, g1) = M.GLYPH_BOXES[name]
        x_text = (g0 + g1) / 2 - (l + r) / 2
    else:
        width = int(r - l) + 2 * M.TEXT_PAD_X
        x_text = M.TEXT_PAD_X - l
    top = render_look(text, lang, size, width, frame_h, x_text, False)
    bottom = render_look(text, lang, size, width, frame_h, x_text, True)
    img = Image.new("RGBA", (width, 2 * frame_h), (0, 0, 0, 0))
    img.paste(top, (0, 0))
    img.paste(bottom, (0, frame_h))
    return img


def main():
    for asset_id, name, lang, frame_h, style, text in M.text_files():
        C.save(make_text(name, lang, frame_h, style, text), asset_id)


if __name__ == "__main__":
    main()
