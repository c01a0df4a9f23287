#!/usr/bin/python3
"""Backgrounds for the five screen sizes, the logotype, the small logos beside
the play field, the credits pages and the end-credits pictures."""

import math
import random

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

import common as C
import manifest as M

SEED = 7741
BASE_TOP = np.array([236, 236, 243], float)
BASE_BOTTOM = np.array([224, 226, 238], float)
FIELD = (245, 245, 248)
LINE = (30, 38, 78)


def font(size, bold=True):
    return ImageFont.truetype(C.FONT_LATIN if bold else C.FONT_LATIN_REGULAR, size)


def gradient(w, h):
    t = np.linspace(0, 1, h)[:, None, None]
    rgb = BASE_TOP * (1 - t) + BASE_BOTTOM * t
    rgb = np.repeat(rgb, w, axis=1)
    a = np.full((h, w, 1), 255.0)
    return Image.fromarray(np.concatenate([rgb, a], axis=2).astype(np.uint8), "RGBA")


def ornament(img, seed, avoid=None):
    """Faint rings of dots and thin rings, like frozen bullet patterns."""
    w, h = img.size
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    rnd = random.Random(seed)
    # diagonal hairlines
    for x in range(-h, w, 46):
        d.line([(x, h), (x + h, 0)], fill=C.rgba(LINE, 9), width=1)
    count = max(6, (w * h) // 90000)
    for _ in range(count):
        cx, cy = rnd.uniform(0, w), rnd.uniform(0, h)
        r = rnd.uniform(40, 190)
        n = rnd.choice([8, 12, 16, 24])
        turn = rnd.uniform(0, 360)
        col = rnd.choice([(34, 150, 170), (214, 52, 86), (122, 79, 208), (30, 38, 78)])
        d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=C.rgba(col, 22), width=2)
        for k in range(n):
            a = math.radians(turn + 360 * k / n)
            px, py = cx + r * 1.25 * math.cos(a), cy + r * 1.25 * math.sin(a)
            s = max(3, r / 16)
            d.ellipse([px - s, py - s * 1.6, px + s, py + s * 1.6], fill=C.rgba(col, 26))
    img.alpha_composite(layer)


def play_field(img, size):
    x0, y0 = M.play_field_origin(size)
    fw, fh = M.PLAY_FIELD
    shadow = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(shadow).rectangle([x0 - 2, y0 + 2, x0 + fw + 2, y0 + fh + 6], fill=(20, 24, 60, 90))
    img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(9)))
    d = ImageDraw.Draw(img)
    d.rectangle([x0, y0, x0 + fw - 1, y0 + fh - 1], fill=FIELD + (255,))
    grid = Image.new("RGBA", img.size, (0, 0, 0, 0))
    g = ImageDraw.Draw(grid)
    for gx in range(x0 + 40, x0 + fw, 40):
        g.line([(gx, y0), (gx, y0 + fh - 1)], fill=C.rgba(LINE, 7))
    for gy in range(y0 + 45, y0 + fh, 45):
        g.line([(x0, gy), (x0 + fw - 1, gy)], fill=C.rgba(LINE, 7))
    img.alpha_composite(grid)
    d.rectangle([x0 - 1, y0 - 1, x0 + fw, y0 + fh], outline=(168, 172, 196, 255), width=1)
    d.rectangle([x0 - 3, y0 - 3, x0 + fw + 2, y0 + fh + 2], outline=(210, 212, 226, 255), width=2)


def background(size):
    img = gradient(*size)
    ornament(img, SEED + size[0] + size[1])
    play_field(img, size)
    return img


def title_background(size):
    w, h = size
    img = gradient(w, h)
    ornament(img, SEED * 3 + w + h)
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    cx, cy = w / 2, h / 2 - 70
    for k, r in enumerate([120, 210, 320, 450, 600]):
        d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=C.rgba(LINE, 16 - 2 * k), width=2)
    for k in range(36):
        a = math.radians(10 * k)
        d.line([(cx + 130 * math.cos(a), cy + 130 * math.sin(a)), (cx + 700 * math.cos(a), cy + 700 * math.sin(a))],
               fill=C.rgba(LINE, 8), width=1)
    img.alpha_composite(layer)
    # soft light pool behind the menu and the logo: only the mask is blurred, the
    # colour stays one light tint (blurring colour and alpha together would pull
    # the transparent black into the edge and draw a dark ring)
    px, py, rx, ry = M.title_light_pool(size)
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).ellipse([px - rx, py - ry, px + rx, py + ry], fill=95)
    pool = Image.new("RGBA", size, (250, 250, 253, 0))
    pool.putalpha(mask.filter(ImageFilter.GaussianBlur(60)))
    img.alpha_composite(pool)
    return img


def wordmark(text, size, spacing, fill_top, fill_bottom, rim=3, rim_color=(255, 255, 255)):
    """Letter-spaced wordmark with a vertical gradient fill and a light rim."""
    f = font(size)
    widths = [f.getbbox(ch)[2] - f.getbbox(ch)[0] for ch in text]
    total = sum(f.getlength(ch) for ch in text) + spacing * (len(text) - 1)
    asc, desc = f.getmetrics()
    w, h = int(total + 2 * rim + 8), asc + desc + 2 * rim + 8
    mask = Image.new("L", (w, h), 0)
    rim_mask = Image.new("L", (w, h), 0)
    dm, dr = ImageDraw.Draw(mask), ImageDraw.Draw(rim_mask)
    x = rim + 4
    for ch in text:
        dm.text((x, rim + 4), ch, font=f, fill=255)
        dr.text((x, rim + 4), ch, font=f, fill=255, stroke_width=rim, stroke_fill=255)
        x += f.getlength(ch) + spacing
    t = np.linspace(0, 1, h)[:, None]
    top, bot = np.array(fill_top, float), np.array(fill_bottom, float)
    rgb = (top * (1 - t[..., None]) + bot * t[..., None]).repeat(w, axis=1)
    out = Image.new("RGBA", (w, h), C.rgba(rim_color, 0))
    out.putalpha(rim_mask)
    body = Image.fromarray(np.concatenate([rgb, np.full((h, w, 1), 255.0)], axis=2).astype(np.uint8), "RGBA")
    body.putalpha(mask)
    out = Image.alpha_composite(out, body)
    bbox = out.getbbox()
    return out.crop(bbox)


def fit_into(img, size, scale_limit=1.0):
    w, h = size
    k = min(scale_limit, w / img.width, h / img.height)
    return img.resize((max(1, int(img.width * k)), max(1, int(img.height * k))), Image.LANCZOS)


def paste_centre(dst, src, cx, cy):
    dst.alpha_composite(src, (int(round(cx - src.width / 2)), int(round(cy - src.height / 2))))


def emblem(size):
    """The game's mark: the player's twin-blade spinner in a ring."""
    c = C.Canvas(size)
    s = size / 72
    c.circle(0, 0, 33 * s, outline=C.rgba((255, 140, 66)), width=2.5 * s)
    blade = [(-5, -5), (-9, -16), (-6, -27), (2, -33), (8, -29), (5, -20), (7, -10), (5, -4)]
    fin = [(6, -3), (18, -6), (24, -2), (18, 3), (6, 3)]
    for k in (0, 180):
        c.poly([(x * s, y * s) for x, y in C.rotate_pts(blade, 35 + k)], fill=C.rgba(C.TEAL),
               outline=C.rgba(C.TEAL_DARK), width=2.2 * s)
        c.poly([(x * s, y * s) for x, y in C.rotate_pts(fin, 35 + k)], fill=C.rgba((28, 104, 140)),
               outline=C.rgba(C.TEAL_DARK), width=1.8 * s)
    c.circle(0, 0, 8.5 * s, fill=C.rgba((245, 250, 252)), outline=C.rgba(C.TEAL_DARK), width=2.2 * s)
    c.circle(0, 0, 3.2 * s, fill=C.rgba((255, 150, 60)))
    return c.result()


def logotype():
    w, h = M.IMAGES["assets/images/logotype.png"]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    mark = wordmark("KESTRUNE", 96, 6, (40, 160, 180), C.INK, rim=4)
    mark = fit_into(mark, (w - 150, 120))
    em = emblem(128)
    x_text = (w - (mark.width + 130)) / 2 + 130
    glow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    paste_centre(glow, em, x_text - 70, 78)
    glow.alpha_composite(mark, (int(x_text), 78 - mark.height // 2))
    img.alpha_composite(C.glow(glow, 6, (20, 24, 60), 0.5))
    sub = ImageDraw.Draw(img)
    f = font(21, bold=False)
    tagline = "a bullet-hell shooter"
    tw = sub.textlength(tagline, font=f)
    sub.line([(x_text, 150), (x_text + mark.width, 150)], fill=C.rgba((255, 140, 66)), width=3)
    sub.text((x_text + mark.width - tw, 158), tagline, font=f, fill=C.rgba(C.INK_SOFT),
             stroke_width=2, stroke_fill=(255, 255, 255, 220))
    return img


def side_logos():
    hw, hh = M.IMAGES["assets/images/background_logo_horizontal.png"]
    mark = fit_into(wordmark("KESTRUNE", 40, 4, (40, 160, 180), C.INK, rim=2), (hw - 60, hh - 8))
    em = emblem(48)
    horiz = Image.new("RGBA", (hw, hh), (0, 0, 0, 0))
    x = (hw - (mark.width + 54)) // 2
    paste_centre(horiz, em.resize((44, 44), Image.LANCZOS), x + 22, hh / 2)
    horiz.alpha_composite(mark, (x + 54, (hh - mark.height) // 2))
    vw, vh = M.IMAGES["assets/images/background_logo_vertical.png"]
    vert = Image.new("RGBA", (vw, vh), (0, 0, 0, 0))
    vmark = fit_into(wordmark("KESTRUNE", 40, 4, (40, 160, 180), C.INK, rim=2).rotate(90, expand=True), (vw - 6, vh - 50))
    paste_centre(vert, em.resize((36, 36), Image.LANCZOS), vw / 2, vh - 20)
    vert.alpha_composite(vmark, ((vw - vmark.width) // 2, (vh - 44 - vmark.height) // 2))
    return horiz, vert


# ---------------------------------------------------------------------------
# Credits
# ---------------------------------------------------------------------------

def text_block(d, x, y, lines, width):
    """Draws (style, text) lines, wrapping at `width`; returns the next y."""
    styles = {"h": (font(30), C.INK, 14), "s": (font(20), (34, 120, 140), 6),
              "p": (font(17, bold=False), (40, 44, 70), 4), "gap": (None, None, 0)}
    for style, text in lines:
        f, col, after = styles[style]
        if f is None:
            y += int(text)
            continue
        words, line = text.split(" "), ""
        for word in words:
            trial = (line + " " + word).strip()
            if d.textlength(trial, font=f) > width and line:
                d.text((x, y), line, font=f, fill=C.rgba(col))
                y += f.size + after
                line = word
            else:
                line = trial
        if line:
            d.text((x, y), line, font=f, fill=C.rgba(col))
            y += f.size + after
    return y


def panel(size):
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    shadow = Image.new("RGBA", size, (0, 0, 0, 0))
    ImageDraw.Draw(shadow).rounded_rectangle([34, 40, w - 34, h - 28], 26, fill=(20, 24, 60, 110))
    img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(10)))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([30, 30, w - 30, h - 30], 24, fill=(250, 250, 252, 255), outline=(190, 194, 214, 255), width=2)
    d.line([(70, 118), (w - 70, 118)], fill=C.rgba((255, 140, 66)), width=3)
    return img, d


CREDITS_1 = [
    ("s", "Game design and programming"),
    ("p", "Brenhollow, the Kestrune team"),
    ("gap", "12"),
    ("s", "Engine, patterns and scripting"),
    ("p", "The gx engine, the bloc pattern language and the minscript expression interpreter were written for this game."),
    ("gap", "12"),
    ("s", "Music"),
    ("p", "Composed and synthesized in code for Kestrune (tools/assets/gen_music.py), encoded with libvorbis."),
    ("gap", "12"),
    ("s", "Sound effects"),
    ("p", "Every effect synthesized in code for Kestrune (tools/assets/gen_sounds.py). No recordings or sample libraries."),
    ("gap", "12"),
    ("s", "Pictures"),
    ("p", "Ships, bullets, effects, backgrounds and text drawn by scripts in tools/assets/."),
    ("gap", "18"),
    ("p", "Version 1.0.4 demo"),
]

CREDITS_2 = [
    ("s", "Small Pixel (engine font)"),
    ("p", "Misaki Gothic, (c) 2002-2021 Num Kadoma. Free to use, copy and distribute, with or without modification, "
          "commercially or not; provided as is, without warranty."),
    ("gap", "10"),
    ("s", "Round Sans (engine font)"),
    ("p", "Comfortaa, (c) 2008-2017 Johan Aakerlund. SIL Open Font License 1.1, Reserved Font Name \"Comfortaa\"."),
    ("gap", "10"),
    ("s", "Lettering of the text pictures"),
    ("p", "Comfortaa (SIL OFL 1.1); Manrope, (c) 2018-2020 Mikhail Sharanda and the Manrope Project Authors "
          "(SIL OFL 1.1); M+ FONTS, (c) The M+ FONTS Project Authors (SIL OFL 1.1)."),
    ("gap", "10"),
    ("s", "Libraries"),
    ("p", "SDL2 (zlib licence), OpenAL Soft (LGPL 2), libvorbis and libogg (BSD), FreeType (FreeType licence), "
          "libepoxy (MIT), yaml-cpp (MIT), PCRE2 (BSD), stb_image (public domain); in the Windows build "
          "also the runtimes of GCC and MinGW-w64."),
    ("gap", "10"),
    ("p", "Licence texts: the Windows zip holds those of the two engine fonts and of each library above "
          "in its folder licences. Manrope and M+ FONTS only lettered the text pictures and are not in the "
          "program. In the source each engine font's text lies beside the font (src/gx/assets/fonts); a "
          "build for Linux links the system's own libraries, whose texts the system keeps (on Debian in "
          "/usr/share/doc)."),
]


def credits_page(title, lines, footer, with_logo=False):
    img, d = panel((720, 960))
    d.text((360, 78), title, font=font(38), fill=C.rgba(C.INK), anchor="mm")
    y = text_block(d, 76, 146, lines, 720 - 152)
    if with_logo:
        logo = fit_into(logotype(), (440, 140))
        paste_centre(img, logo, 360, (y + 880) / 2)
    d.text((650, 900), footer, font=font(15, bold=False), fill=C.rgba(C.INK_SOFT), anchor="rm")
    return img


def end_credits_content(size, lines, title_size=22, body_size=18):
    """Lines: ("s", heading), ("p", text) or ("t", label, value) with the value in a second column."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    y = 4
    for style, *texts in lines:
        f = font(title_size) if style == "s" else font(body_size, bold=False)
        col = (34, 120, 140) if style == "s" else C.INK
        x = 6
        for k, text in enumerate(texts):
            if k == 1:
                x = 150
            d.text((x, y), text, font=f, fill=C.rgba(col), stroke_width=2, stroke_fill=(255, 255, 255, 235))
            assert x + d.textlength(text, font=f) + 2 <= w, (text, size)
        y += f.size + (10 if style == "s" else 8)
    assert y <= h, (size, y)
    return img


MUSIC_LINES = [
    ("s", "Composed and synthesized for Kestrune"),
    ("t", "Title", "Kestrel Dawn"),
    ("t", "Stage 1", "Glasswind"),
    ("t", "Boss 1", "Iron Petals"),
    ("t", "Stage 2", "Rainlight Circuit"),
    ("t", "Boss 2", "Violet Pinwheel"),
    ("t", "Endless", "Calm Orbit"),
    ("p", "Made in code with Python and NumPy,"),
    ("p", "encoded as Ogg Vorbis with libvorbis."),
]

SOUND_LINES = [
    ("s", "Synthesized for Kestrune"),
    ("p", "Shots, bursts, glass, chimes and pings are built"),
    ("p", "from noise, tones and envelopes in code."),
    ("p", "The loading ambiences (drone, rain, kitchen)"),
    ("p", "are made the same way. No recordings are used."),
    ("p", "Generator: tools/assets/gen_sounds.py"),
]


def game_design_content():
    w, h = M.IMAGES["assets/images/end_credits_game_design_content.png"]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    em = emblem(34)
    paste_centre(img, em, w / 2, 18)
    d = ImageDraw.Draw(img)
    d.text((w / 2, 48), "Brenhollow", font=font(14), fill=C.rgba(C.INK), anchor="mm",
           stroke_width=2, stroke_fill=(255, 255, 255, 235))
    return img


def main():
    for size in M.SCREEN_SIZES:
        C.save(background(size), "assets/images/background_%s.png" % M.size_name(size))
        C.save(title_background(size), "assets/images/title_background_%s.png" % M.size_name(size))
    C.save(logotype(), "assets/images/logotype.png")
    horiz, vert = side_logos()
    C.save(horiz, "assets/images/background_logo_horizontal.png")
    C.save(vert, "assets/images/background_logo_vertical.png")
    C.save(credits_page("Credits", CREDITS_1, "Z / Enter: next page", True), "assets/images/credits_screen_1.png")
    C.save(credits_page("Fonts and libraries", CREDITS_2, "Z / Enter: close"), "assets/images/credits_screen_2.png")
    C.save(end_credits_content(M.IMAGES["assets/images/end_credits_music_content.png"], MUSIC_LINES),
           "assets/images/end_credits_music_content.png")
    C.save(end_credits_content(M.IMAGES["assets/images/end_credits_sounds_content.png"], SOUND_LINES),
           "assets/images/end_credits_sounds_content.png")
    C.save(game_design_content(), "assets/images/end_credits_game_design_content.png")


if __name__ == "__main__":
    main()
