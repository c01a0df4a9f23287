#!/usr/bin/python3
"""Text pictures: every text name in each of its languages, as a two-frame
vertical strip: the normal look above, the highlighted look below."""

from PIL import Image, ImageDraw, ImageFilter, ImageFont

import common as C
import manifest as M

# font size in pixels per (frame height, style)
FONT_SIZE = {
    (M.SMALL, "text"): 23, (M.SMALL, "value"): 23, (M.SMALL, "glyph"): 28, (M.SMALL, "small"): 16,
    (M.SMALL, "notice"): 16, (M.SMALL, "note"): 14,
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
# A notice's plate: dark and nearly opaque, so that its white text reads on the
# white loading screen, on the title's logo and on a stage alike; the highlighted
# look rims it in the accent colour.
PLATE_FILL = C.rgba(C.INK, 235)
PLATE_RIM = (255, 255, 255, 150)
PLATE_INSET = (2, 5)  # pixels between the plate and the frame's sides, top and bottom
NOTICE_TEXT = C.rgba(C.PAPER)
# A note's text sits this much above its frame's middle, clear of the row below.
NOTE_RAISE = 3

_font_cache = {}


def font(path, size):
    key = (path, size)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, size)
    return _font_cache[key]


def font_path(lang):
    return {"ja": C.FONT_JAPANESE, "ru": C.FONT_RUSSIAN}.get(lang, C.FONT_LATIN)


def ink_box(f, text):
    """Left, top, right, bottom of the inked pixels of text drawn at (0, 0)."""
    return ImageDraw.Draw(Image.new("L", (1, 1))).textbbox((0, 0), text, font=f)


def centre_line(f, lang):
    """The y, relative to the drawing origin, that should sit on the frame's middle line."""
    ref = "日本" if lang == "ja" else "Hx"
    _l, t, _r, b = ink_box(f, ref)
    return (t + b) / 2


def render_notice(text, f, lang, width, height, x_text, highlighted):
    img = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    dx, dy = PLATE_INSET
    rim = C.rgba(HIGH_GLOW) if highlighted else PLATE_RIM
    d.rounded_rectangle([dx, dy, width - 1 - dx, height - 1 - dy], (height - 2 * dy) // 2, fill=PLATE_FILL,
                        outline=rim, width=2 if highlighted else 1)
    d.text((x_text, height / 2 - centre_line(f, lang)), text, font=f, fill=NOTICE_TEXT)
    return img


def render_look(text, lang, size, width, height, x_text, highlighted, style="text"):
    f = font(font_path(lang), size)
    if style == "notice":
        return render_notice(text, f, lang, width, height, x_text, highlighted)
    img = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    y = height / 2 - centre_line(f, lang) - (NOTE_RAISE if style == "note" else 0)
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
    if style == "note":
        limit = M.NOTE_MAX_INK_WIDTH - 4  # the rim adds two pixels a side
    if limit:
        while size > 12:
            l, _t, r, _b = ink_box(font(font_path(lang), size), text)
            if r - l <= limit:
                break
            size -= 1
    return size


def layout(name, lang, frame_h, style, text):
    """Font size, picture width and the x the text is drawn at."""
    size = fitted_size(name, style, frame_h, text, lang)
    l, _t, r, _b = ink_box(font(font_path(lang), size), text)
    if name in M.GLYPH_BOXES:
        width, (g0, g1) = M.GLYPH_BOXES[name]
        x_text = (g0 + g1) / 2 - (l + r) / 2
    else:
        width = int(r - l) + 2 * M.TEXT_PAD_X
        x_text = M.TEXT_PAD_X - l
    return size, width, x_text


def letter_mask(name, lang, frame_h, style, text):
    """The pixels of one frame that the letters themselves cover (no rim, no glow)."""
    size, width, x_text = layout(name, lang, frame_h, style, text)
    f = font(font_path(lang), size)
    img = Image.new("L", (width, frame_h), 0)
    y = frame_h / 2 - centre_line(f, lang) - (NOTE_RAISE if style == "note" else 0)
    ImageDraw.Draw(img).text((x_text, y), text, font=f, fill=255)
    return img


def make_text(name, lang, frame_h, style, text):
    size, width, x_text = layout(name, lang, frame_h, style, text)
    top = render_look(text, lang, size, width, frame_h, x_text, False, style)
    bottom = render_look(text, lang, size, width, frame_h, x_text, True, style)
    img = Image.new("RGBA", (width, 2 * frame_h), (0, 0, 0, 0))
    img.paste(top, (0, 0))
    img.paste(bottom, (0, frame_h))
    return img


def main():
    for asset_id, name, lang, frame_h, style, text in M.text_files():
        C.save(make_text(name, lang, frame_h, style, text), asset_id)


if __name__ == "__main__":
    main()
