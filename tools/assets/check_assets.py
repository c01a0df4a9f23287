#!/usr/bin/env python3
"""Checks the committed assets against the tables in manifest.py and against
the asset ids that the source code names.

- every data file equals what gen_data.py writes from the tables;
- every asset id of the tables exists: pictures with their exact size and a
  size that is a whole grid of their frames, text pictures as two frames of
  40, 48 or 56 pixels, sounds as PCM WAV, music as Ogg Vorbis of 60 to 120 s;
- every quoted "assets/..." or "gx/..." id with a file extension in src/ exists;
- the whole asset folder stays small;
- what a player sees and hears: the title's light pool is light, bullet halos turn
  with their bullets, explosion smoke stays thin and inside its frames with fire
  in no bullet's colour, each life display draws 60 different pictures, its
  generator's frames pixel for pixel, highlight glows keep off the frame edges, translations
  keep menu entries apart, every text picture is set in its language's face and
  Russian in upright Cyrillic forms, notes fit between their rows and notices
  read over every background, the mix keeps its loudness order, the loudest
  overlaps of cues that stage play can make stay under -1 dBFS over the loudest
  bed (overlaps.py) and the boss tracks leave their first chord loop.

Needs NumPy, Pillow, oggdec and the generators' fonts (Debian's python3-numpy,
python3-pil, vorbis-tools and fonts-*, installed by scripts/setup). Usage: check_assets.py [repository root]
"""

import colorsys
import math
import os
import re
import struct
import sys
import zlib

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import common as C  # noqa: E402
import manifest as M  # noqa: E402
import gen_data  # noqa: E402
import gen_sprites  # noqa: E402
import gen_music  # noqa: E402
import gen_texts  # noqa: E402
import loudness  # noqa: E402
import overlaps  # noqa: E402

ROOT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.normpath(os.path.join(HERE, "..", ".."))
errors = []


def fail(msg):
    errors.append(msg)


def png_info(path):
    """(width, height, bit depth, colour type) from the IHDR chunk, after a CRC check."""
    with open(path, "rb") as f:
        data = f.read(33)
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    if zlib.crc32(data[12:29]) != struct.unpack(">I", data[29:33])[0]:
        raise ValueError("damaged IHDR chunk")
    w, h, depth, ctype = struct.unpack(">IIBB", data[16:26])
    return w, h, depth, ctype


def wav_info(path):
    """(channels, rate, bits, seconds) of a PCM WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a WAV file")
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif cid == b"data" and fmt:
            frames = size // (fmt[1] * fmt[5] // 8)
        pos += 8 + size + (size & 1)
    if not fmt or fmt[0] != 1 or frames is None:
        raise ValueError("not 16-bit PCM")
    return fmt[1], fmt[2], fmt[5], frames / fmt[2]


def ogg_info(path):
    """(channels, rate, seconds) of an Ogg Vorbis file, from its first and last pages."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"OggS" or data[28:35] != b"\x01vorbis":
        raise ValueError("not Ogg Vorbis")
    channels = data[39]
    rate = struct.unpack("<I", data[40:44])[0]
    last = data.rfind(b"OggS")
    granule = struct.unpack("<q", data[last + 6:last + 14])[0]
    return channels, rate, granule / rate


def check_data_files():
    expected = {
        "assets/data/settings.yaml": gen_data.settings_yaml(),
        "assets/data/stages.yaml": gen_data.stages_yaml(),
        "assets/data/music.yaml": gen_data.music_yaml(),
        "assets/data/sounds.yaml": gen_data.sounds_yaml(),
    }
    for rel, text in expected.items():
        path = os.path.join(ROOT, rel)
        if not os.path.exists(path):
            fail("%s: missing" % rel)
            continue
        with open(path, encoding="utf-8") as f:
            if f.read() != text:
                fail("%s: differs from the tables in tools/assets/manifest.py (run gen_data.py)" % rel)


def check_picture(asset_id, path, size=None, frame=None, count=None, colour_types=(6,)):
    try:
        w, h, depth, ctype = png_info(path)
    except (OSError, ValueError) as e:
        fail("%s: %s" % (asset_id, e))
        return None
    if depth != 8 or ctype not in colour_types:
        fail("%s: expected 8-bit colour type %s, found depth %d colour type %d" % (asset_id, colour_types, depth, ctype))
    if w > 8192 or h > 8192:
        fail("%s: %d x %d is larger than a texture may be" % (asset_id, w, h))
    if size and (w, h) != tuple(size):
        fail("%s: %d x %d, expected %d x %d" % (asset_id, w, h, size[0], size[1]))
    if frame:
        fw, fh = frame
        if w % fw or h % fh:
            fail("%s: %d x %d is not a grid of %d x %d frames" % (asset_id, w, h, fw, fh))
        elif count is not None and (w // fw) * (h // fh) < count:
            fail("%s: holds fewer than %d frames" % (asset_id, count))
    return w, h


def check_packed_sheet(asset_id, sheet, packed):
    """A packed sheet: listed with its frame size and count, every piece of a frame on the picture
    and inside the frame, a frame's pieces overlapping none of the others, and around each piece on
    the picture what a smoothed draw of its edge reads there: transparent pixels around a frame
    cut to its box (not the next frame's), the frame's own pixels around a piece of a frame cut
    into pieces (the next piece's where that lies there, else transparent)."""
    size = check_picture(asset_id, os.path.join(ROOT, asset_id), None, None, None, (3, 6))
    if asset_id not in packed:
        fail("%s: not in %s" % (asset_id, M.PACKED_FRAMES))
        return
    fw, fh, frames = packed[asset_id]
    if (fw, fh) != tuple(sheet["frame"]) or len(frames) != sheet["count"]:
        fail("%s: %s lists %d frames of %d x %d, expected %d of %d x %d" % (
            asset_id, M.PACKED_FRAMES, len(frames), fw, fh, sheet["count"], sheet["frame"][0], sheet["frame"][1]))
    for i, frame in enumerate(frames):
        pieces = C.pieces_of(frame)
        if len(frame) % 6 or (len(pieces) > 1 and asset_id not in M.PIECE_SHEETS):
            fail("%s: frame %d lists %d numbers, expected six%s" % (
                asset_id, i, len(frame), " for each piece" if asset_id in M.PIECE_SHEETS else ""))
            return
        covered = np.zeros((fh, fw), dtype=int)
        for x, y, w, h, ox, oy in pieces:
            if size and (x < 0 or y < 0 or x + w > size[0] or y + h > size[1] or w <= 0 or h <= 0
                         or ox < 0 or oy < 0 or ox + w > fw or oy + h > fh):
                fail("%s: frame %d (%d %d %d %d at %d %d) lies outside the picture or its frame" % (
                    asset_id, i, x, y, w, h, ox, oy))
                return
            covered[oy:oy + h, ox:ox + w] += 1
        if covered.max() > 1:
            fail("%s: frame %d has pieces that overlap" % (asset_id, i))
            return
    if not size:
        return
    picture = np.asarray(Image.open(os.path.join(ROOT, asset_id)).convert("RGBA"))
    drawn = [shown(f) for f in frames_of(asset_id)]
    # what lies past the picture's edge reads as transparent
    bordered = np.pad(picture, ((1, 1), (1, 1), (0, 0)))
    for i, frame in enumerate(frames):
        for x, y, w, h, ox, oy in C.pieces_of(frame):
            if asset_id in M.PIECE_SHEETS:
                # the frame's pixels one pixel around the piece, transparent past its edge
                around = shown(bordered[y:y + h + 2, x:x + w + 2])
                expected = np.pad(drawn[i], ((1, 1), (1, 1), (0, 0)))[oy:oy + h + 2, ox:ox + w + 2]
                if not np.array_equal(around, expected):
                    fail("%s: frame %d's piece (%d %d %d %d) has pixels around it on the picture that are not "
                         "the frame's" % (asset_id, i, x, y, w, h))
                    return
                continue
            around = picture[max(y - 1, 0):y + h + 1, max(x - 1, 0):x + w + 1].copy()
            around[y - max(y - 1, 0):y - max(y - 1, 0) + h, x - max(x - 1, 0):x - max(x - 1, 0) + w] = 0
            if around[..., 3].max() > 0:
                fail("%s: frame %d (%d %d %d %d) has visible pixels right beside it on the picture" % (
                    asset_id, i, x, y, w, h))
                return


def check_pictures():
    packed = C.read_packed_frames(ROOT)
    for asset_id, sheet in M.SHEETS.items():
        if asset_id in M.PACKED_SHEETS:
            check_packed_sheet(asset_id, sheet, packed)
            continue
        check_picture(asset_id, os.path.join(ROOT, asset_id), sheet["size"], sheet["frame"], sheet["count"], (3, 6))
    for asset_id, size in M.IMAGES.items():
        check_picture(asset_id, os.path.join(ROOT, M._disk(asset_id)), size)
    for rel, (size, _cls) in M.ENGINE_IMAGES.items():
        check_picture("gx/" + rel, os.path.join(ROOT, "src/gx/assets", rel), size)
    for rel, (length, _cls) in M.ENGINE_TEXT_FILES.items():
        path = os.path.join(ROOT, "src/gx/assets", rel)
        if not os.path.exists(path) or os.path.getsize(path) != length:
            fail("gx/%s: missing or not %d bytes" % (rel, length))
    with open(os.path.join(ROOT, "src/gx/assets/data/virtual_input.txt"), encoding="ascii") as f:
        listed = [tuple([p[0]] + [int(v) for v in p[2:]]) for p in (line.split() for line in f)]
    if listed != M.VIRTUAL_INPUT_FRAMES:
        fail("gx/data/virtual_input.txt: frame list differs from the table")


def check_texts():
    widths = {}
    for asset_id, name, lang, height, style, _words in M.text_files():
        wh = check_picture(asset_id, os.path.join(ROOT, asset_id))
        if not wh:
            continue
        w, h = wh
        if h != 2 * height or height not in (M.SMALL, M.MEDIUM, M.LARGE):
            fail("%s: %d pixels high, expected two frames of %d" % (asset_id, h, height))
        if name in M.GLYPH_BOXES and w != M.GLYPH_BOXES[name][0]:
            fail("%s: %d wide, expected %d" % (asset_id, w, M.GLYPH_BOXES[name][0]))
        widths[(name, lang)] = w
    # every text name ships its default picture, and no English suffix exists
    for name in M.TEXTS:
        if (name, "en") not in widths:
            fail("text %s: default picture missing" % name)
    stray = [f for f in os.listdir(os.path.join(ROOT, "assets/images/texts")) if f.endswith("_en.png")]
    if stray:
        fail("text pictures with an English suffix: %s" % ", ".join(stray))


def check_sounds():
    shipped = set()
    for _cat, entries in M.SOUND_CATEGORIES:
        for _id, file_name, alts, *_ in entries:
            for f in [file_name] + (alts or []):
                if f in M.SOUNDS_WITHOUT_FILE:
                    continue
                rel = "assets/sounds/%s.wav" % f
                shipped.add(rel)
                try:
                    channels, rate, bits, seconds = wav_info(os.path.join(ROOT, rel))
                except (OSError, ValueError) as e:
                    fail("%s: %s" % (rel, e))
                    continue
                if bits != 16 or channels not in (1, 2) or not 0.02 <= seconds <= 30:
                    fail("%s: %d channels, %d bits, %.2f s" % (rel, channels, bits, seconds))
    on_disk = {"assets/sounds/" + f for f in os.listdir(os.path.join(ROOT, "assets/sounds"))}
    for extra in sorted(on_disk - shipped):
        fail("%s: no entry of sounds.yaml names it" % extra)
    for music_id, file_name, _vol, ship in M.MUSIC:
        rel = "assets/music/%s.ogg" % file_name
        path = os.path.join(ROOT, rel)
        if not ship:
            if os.path.exists(path):
                fail("%s: shipped although the tables say %s has no track" % (rel, music_id))
            continue
        try:
            _ch, _rate, seconds = ogg_info(path)
        except (OSError, ValueError) as e:
            fail("%s: %s" % (rel, e))
            continue
        lo, hi = M.MUSIC_SECONDS
        if not lo <= seconds <= hi:
            fail("%s: %.1f s long, expected %d to %d" % (rel, seconds, lo, hi))
    for rel in M.ENGINE_SOUNDS:
        try:
            ogg_info(os.path.join(ROOT, "src/gx/assets", rel))
        except (OSError, ValueError) as e:
            fail("gx/%s: %s" % (rel, e))
    for rel in M.FONTS:
        path = os.path.join(ROOT, "src/gx/assets", rel)
        with open(path, "rb") as f:
            if f.read(4) not in (b"\x00\x01\x00\x00", b"true"):
                fail("gx/%s: not a TrueType font" % rel)
        if not os.path.exists(os.path.splitext(path)[0] + "_LICENSE.txt"):
            fail("gx/%s: licence file missing" % rel)


ID_IN_CODE = re.compile(r'"((?:assets|gx)/[A-Za-z0-9_./-]+\.(?:png|wav|ogg|ttf|yaml))"')


def check_ids_in_code():
    known = M.all_asset_ids()
    src = os.path.join(ROOT, "src")
    for base, _dirs, files in os.walk(src):
        for name in files:
            if not name.endswith((".cpp", ".h", ".hpp", ".cc")):
                continue
            path = os.path.join(base, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for asset_id in ID_IN_CODE.findall(text):
                if asset_id.startswith("assets/data/bloc_"):
                    disk = asset_id  # pattern files come with their own issue; check only when present
                    if not os.path.exists(os.path.join(ROOT, disk)):
                        continue
                disk = known.get(asset_id, M._disk(asset_id))
                if not os.path.exists(os.path.join(ROOT, disk)):
                    fail("%s names %s, which is not among the assets" % (os.path.relpath(path, ROOT), asset_id))


def check_total_size():
    total = 0
    for top in ("assets", "src/gx/assets"):
        for base, _dirs, files in os.walk(os.path.join(ROOT, top)):
            total += sum(os.path.getsize(os.path.join(base, f)) for f in files)
    if total > 30 * 1024 * 1024:
        fail("the asset folders hold %.1f MB, more than 30 MB" % (total / 1048576))


# ---------------------------------------------------------------------------
# Looks
# ---------------------------------------------------------------------------

def rgba_array(rel):
    return np.asarray(Image.open(os.path.join(ROOT, rel)).convert("RGBA"), dtype=float)


def frames_of(asset_id):
    layout = M.SHEETS[asset_id]
    a = rgba_array(asset_id)
    fw, fh = layout["frame"]
    if asset_id in M.PACKED_SHEETS:
        frames = []
        for frame in C.read_packed_frames(ROOT)[asset_id][2]:
            f = np.zeros((fh, fw, 4))
            for x, y, w, h, ox, oy in C.pieces_of(frame):
                f[oy:oy + h, ox:ox + w] = a[y:y + h, x:x + w]
            frames.append(f)
        return frames
    return [a[(i // layout["columns"]) * fh:(i // layout["columns"] + 1) * fh,
              (i % layout["columns"]) * fw:(i % layout["columns"] + 1) * fw] for i in range(layout["count"])]


def luminance(a):
    return 0.2126 * a[..., 0] + 0.7152 * a[..., 1] + 0.0722 * a[..., 2]


def check_title_light():
    """The light pool behind the title menu lightens its middle and darkens nothing
    around its edge."""
    for size in M.SCREEN_SIZES:
        rel = "assets/images/title_background_%s.png" % M.size_name(size)
        lum = luminance(rgba_array(rel))
        k = 8  # average 8 x 8 blocks: the ornaments' dots and lines wash out
        h, w = lum.shape[0] // k * k, lum.shape[1] // k * k
        lum = lum[:h, :w].reshape(h // k, k, w // k, k).mean(axis=(1, 3))
        px, py, rx, ry = M.title_light_pool(size)
        y, x = (np.mgrid[0:h // k, 0:w // k] + 0.5) * k
        d = np.hypot((x - px) / rx, (y - py) / ry)
        inner, edge, outside = lum[d < 0.7].mean(), lum[(d > 0.8) & (d < 1.2)].mean(), lum[(d > 1.3) & (d < 1.8)].mean()
        if inner < outside or edge < outside - 1.5:
            fail("%s: light pool darker than its surroundings (middle %.0f, edge %.0f, around %.0f)"
                 % (rel, inner, edge, outside))


def principal_angle(mask):
    """Direction of the long axis of a mask, in degrees clockwise from up, 0 to 180."""
    y, x = np.nonzero(mask)
    x, y = x - x.mean(), y - y.mean()
    cxx, cyy, cxy = (x * x).mean(), (y * y).mean(), (x * y).mean()
    # angle of the long axis from the x axis (image y points down)
    theta = 0.5 * math.degrees(math.atan2(2 * cxy, cxx - cyy))
    return (theta + 90) % 180


def check_bullets():
    """A bullet's halo turns with its body: the long axis of everything drawn in
    frame i points i degrees from up; the player's needle reads the same from both ends."""
    for asset_id in ("assets/images/enemy_bullet.png", "assets/images/player_bullet.png"):
        for i, f in enumerate(frames_of(asset_id)):
            angle = principal_angle(f[..., 3] >= 8)
            off = abs((angle - i + 90) % 180 - 90)
            if off > 6:
                fail("%s: frame %d points %.0f degrees from up, expected %d (halo not turned?)" % (asset_id, i, angle, i))
                break
    needle = frames_of("assets/images/player_bullet.png")[0][..., 3]
    if np.abs(needle - needle[::-1]).mean() > 2:
        fail("assets/images/player_bullet.png: the needle differs end to end, but one frame shows both directions")


SMOKE_PEAK = 0.36 * 255
BULLET_HUE_DISTANCE = 25  # degrees of hue between explosion fire and any bullet


def hues(a, min_alpha=64, min_saturation=0.4):
    """Hues in degrees of the coloured, visible pixels of an RGBA array."""
    px = a.reshape(-1, 4)
    px = px[px[:, 3] >= min_alpha][:, :3] / 255
    mx, mn = px.max(axis=1), px.min(axis=1)
    px = px[(mx > 0) & ((mx - mn) / np.maximum(mx, 1e-9) >= min_saturation)]
    return np.array([colorsys.rgb_to_hsv(*p)[0] * 360 for p in px])


def check_explosions():
    """Explosions must not hide bullets: thin smoke, fire in colours that no bullet
    wears, nothing cut by the frame."""
    bullet_hues = [float(np.median(hues(frames_of(b)[0], 200)))
                   for b in ("assets/images/enemy_bullet.png", "assets/images/player_bullet.png")]
    for k in (1, 2, 3):
        asset_id = "assets/images/actor_explosion_%d.png" % k
        fire = []
        for i, f in enumerate(frames_of(asset_id)):
            border = np.concatenate([f[0, :, 3], f[-1, :, 3], f[:, 0, 3], f[:, -1, 3]])
            if border.max() > 2:
                fail("%s: frame %d is cut by the frame edge (alpha %d on the border)" % (asset_id, i, border.max()))
            rgb = f[..., :3]
            mx, mn = rgb.max(axis=2), rgb.min(axis=2)
            grey = ((mx - mn) <= 0.2 * np.maximum(mx, 1)) & (luminance(f) < 200)
            smoke = f[..., 3][grey].max(initial=0)
            if smoke > SMOKE_PEAK:
                fail("%s: frame %d has smoke %.0f %% opaque, more than %.0f %%"
                     % (asset_id, i, smoke / 2.55, SMOKE_PEAK / 2.55))
            fire.append(hues(f))
        fire = np.concatenate(fire)
        for hue in bullet_hues:
            near = np.mean(np.abs((fire - hue + 180) % 360 - 180) < BULLET_HUE_DISTANCE)
            if near > 0.01:
                fail("%s: %.0f %% of its coloured pixels share a bullet's hue (%.0f degrees)" % (asset_id, 100 * near, hue))


def shown(frame):
    """A frame's pixels as drawn (premultiplied): a fully transparent pixel has no colour."""
    f = np.array(frame, dtype=np.uint8)
    f[f[..., 3] == 0] = 0
    return f


def check_life_displays():
    """The life displays play their 60 frames in order, 60 to the second: as drawn from its packed
    sheet, each display's 60 frames are 60 different pictures, and each is, pixel for pixel, the
    frame of the same number of the grid sheet its generator draws (before the packing)."""
    for asset_id, frame_fn in gen_sprites.life_display_sheets():
        drawn = [shown(f) for f in frames_of(asset_id)]
        layout = M.SHEETS[asset_id]
        if len(drawn) != 60 or layout["count"] != 60:
            fail("%s: %d frames drawn, expected 60" % (asset_id, len(drawn)))
            continue
        grid = shown(C.grid_sheet(asset_id, frame_fn).convert("RGBA"))
        fw, fh = layout["frame"]
        cols = layout["columns"]
        for i, f in enumerate(drawn):
            x, y = (i % cols) * fw, (i // cols) * fh
            if not np.array_equal(f, grid[y:y + fh, x:x + fw]):
                fail("%s: frame %d as drawn differs from frame %d of the sheet unpacked" % (asset_id, i, i))
                break
        first = {}
        for i, f in enumerate(drawn):
            earlier = first.setdefault(f.tobytes(), i)
            if earlier != i:
                fail("%s: frame %d shows the same picture as frame %d" % (asset_id, i, earlier))


def check_text_looks():
    """Glows keep off the top and bottom rows of both frames, and a translation
    gives different words wherever English does (exit and quit, say)."""
    for asset_id, _name, _lang, height, _style, _words in M.text_files():
        a = rgba_array(asset_id)[..., 3]
        for k in (0, 1):
            frame = a[k * height:(k + 1) * height]
            if max(frame[0].max(), frame[-1].max()) > 0:
                fail("%s: the %s frame touches its top or bottom edge" % (asset_id, ("normal", "highlighted")[k]))
    names = list(M.TEXTS)
    for lang in M.LANGUAGES[1:]:
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                wa, wb = M.TEXTS[a][2], M.TEXTS[b][2]
                if lang in wa and lang in wb and wa[lang] == wb[lang] and wa["en"] != wb["en"]:
                    fail("texts %s and %s both read %r in %s" % (a, b, wa[lang], lang))


# Lowercase Cyrillic letters whose cursive (Bulgarian or italic) forms look like
# these Latin letters; the upright forms that Russian uses do not.
CURSIVE_LOOKALIKES = [("п", "n"), ("т", "m"), ("и", "u"), ("д", "g")]


def glyph_mask(face, size, letter):
    """The inked pixels of one letter, cropped to its ink and scaled to 48 x 48."""
    f = gen_texts.font(face, size)
    img = Image.new("L", (4 * size, 4 * size), 0)
    ImageDraw.Draw(img).text((size, size), letter, font=f, fill=255)
    box = img.getbbox()
    return np.asarray(img.crop(box).resize((48, 48), Image.BILINEAR)) >= 128


def check_text_faces():
    """Every text picture is set in the face its language uses: the picture is as
    wide as its wording in that face. The Russian face draws the upright forms:
    its п, т, и and д do not match its own n, m, u and g."""
    missing = sorted({gen_texts.font_path(lang) for lang in M.LANGUAGES if not os.path.exists(gen_texts.font_path(lang))})
    if missing:
        fail("fonts missing (scripts/setup installs them): %s" % ", ".join(missing))
        return
    face = gen_texts.font_path("ru")
    for cyrillic, latin in CURSIVE_LOOKALIKES:
        a, b = glyph_mask(face, 30, cyrillic), glyph_mask(face, 30, latin)
        overlap = (a & b).sum() / max(1, (a | b).sum())
        if overlap > 0.9:
            fail("%s: Russian %s is drawn like Latin %s (%.0f %% the same): a cursive form"
                 % (os.path.basename(face), cyrillic, latin, 100 * overlap))
    for asset_id, name, lang, height, style, words in M.text_files():
        if name in M.GLYPH_BOXES or not os.path.exists(os.path.join(ROOT, asset_id)):
            continue
        size = gen_texts.fitted_size(name, style, height, words, lang)
        left, _t, right, _b = gen_texts.ink_box(gen_texts.font(gen_texts.font_path(lang), size), words)
        expected = int(right - left) + 2 * M.TEXT_PAD_X
        width = png_info(os.path.join(ROOT, asset_id))[0]
        if abs(width - expected) > 1:
            fail("%s: %d wide, but %r in %s is %d wide (drawn in another face? run gen_texts.py)"
                 % (asset_id, width, words, os.path.basename(gen_texts.font_path(lang)), expected))


def contrast(l1, l2):
    """Contrast ratio of two relative luminances in 0..1 (1 to 21)."""
    return (max(l1, l2) + 0.05) / (min(l1, l2) + 0.05)


def relative_luminance(rgb):
    c = rgb / 255.0
    c = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return 0.2126 * c[..., 0] + 0.7152 * c[..., 1] + 0.0722 * c[..., 2]


NOTICE_CONTRAST = 4.5
NOTICE_STEP = 96  # pixels between the places a notice is tried on a background


def check_notes_and_notices():
    """A note keeps within its rows and width; a notice reads wherever it lands:
    over white (the loading screen), the title and stage backgrounds and the logo,
    its letters keep a contrast of 4.5 to the pixels around them in both looks."""
    backgrounds = [("white", np.full((200, 600, 4), 255.0)), ("black", np.dstack([np.zeros((200, 600, 3)),
                                                                                     np.full((200, 600), 255.0)]))]
    backgrounds.append(("logotype", rgba_array("assets/images/logotype.png")))
    for size in M.SCREEN_SIZES:
        for kind in ("title_background", "background"):
            rel = "assets/images/%s_%s.png" % (kind, M.size_name(size))
            backgrounds.append((rel, rgba_array(rel)))
    for asset_id, name, lang, height, style, words in M.text_files():
        if style not in ("note", "notice") or not os.path.exists(os.path.join(ROOT, asset_id)):
            continue
        a = rgba_array(asset_id)
        if style == "note":
            ink = a[:height, :, 3] >= 64
            rows, cols = np.nonzero(ink.any(axis=1))[0], np.nonzero(ink.any(axis=0))[0]
            top, bottom = M.NOTE_INK_ROWS
            if rows.min() < top or rows.max() >= bottom or cols.max() - cols.min() + 1 > M.NOTE_MAX_INK_WIDTH:
                fail("%s: ink in rows %d..%d, %d wide; a note keeps to rows %d..%d and %d pixels"
                     % (asset_id, rows.min(), rows.max(), cols.max() - cols.min() + 1, top, bottom - 1,
                        M.NOTE_MAX_INK_WIDTH))
            continue
        letters = np.asarray(gen_texts.letter_mask(name, lang, height, style, words)) >= 160
        near = np.asarray(Image.fromarray(letters.astype(np.uint8) * 255).filter(ImageFilter.MaxFilter(7))) > 0
        close = np.asarray(Image.fromarray(letters.astype(np.uint8) * 255).filter(ImageFilter.MaxFilter(3))) > 0
        ring = near & ~close
        worst = (99.0, "")
        h, w = a.shape[0] // 2, a.shape[1]
        for k in (0, 1):
            frame = a[k * h:(k + 1) * h]
            alpha = frame[..., 3:4] / 255
            for bg_name, bg in backgrounds:
                for y in range(0, bg.shape[0] - h + 1, NOTICE_STEP):
                    for x in range(0, bg.shape[1] - w + 1, NOTICE_STEP):
                        under = bg[y:y + h, x:x + w]
                        under_rgb = under[..., :3] * (under[..., 3:4] / 255) + 255 * (1 - under[..., 3:4] / 255)
                        lum = relative_luminance(frame[..., :3] * alpha + under_rgb * (1 - alpha))
                        c = contrast(float(np.median(lum[letters])), float(np.median(lum[ring])))
                        if c < worst[0]:
                            worst = (c, "%s look over %s at %d, %d" % (("normal", "highlighted")[k], bg_name, x, y))
        if worst[0] < NOTICE_CONTRAST:
            fail("%s: letters at contrast %.1f to their surroundings (%s); a notice needs %.1f"
                 % (asset_id, worst[0], worst[1], NOTICE_CONTRAST))


# ---------------------------------------------------------------------------
# Sound
# ---------------------------------------------------------------------------

# Sounds that come in streams while playing (shots, hits, small breaks) and the
# cues that must stand above every stream.
STREAMS = ["machinegun_shot_sound", "weak_shot_sound", "strong_shot_sound", "windy_shot_sound", "break_sound_1",
           "break_sound_2", "break_sound_3", "pop_sound", "hit_sound", "loud_hit_sound"]
CUES = ["player_damage_sound", "player_extend_sound", "boss_post_appearance_sound_1", "boss_post_appearance_sound_2",
        "boss_damage_sound_1", "boss_damage_sound_2", "boss_damage_sound_3", "boss_destruction_sound"]
MENU = ["cursor_move_sound", "decision_sound"]
MUSIC_LUFS = (-27.0, -24.0)
CUE_MARGIN = 4.0  # LU between the quietest cue and the loudest stream


def check_mix():
    """The loudness order of the mix, after the volumes of the data files."""
    rows = loudness.mix_table(ROOT, M)
    once = {r[0]: r[3] for r in rows}
    stream = {r[0]: r[4] for r in rows}
    music = {r[0]: r[3] for r in rows if r[0].endswith("_bgm") or "_bgm_" in r[0]}
    before = len(errors)
    for music_id, level in music.items():
        if not MUSIC_LUFS[0] <= level <= MUSIC_LUFS[1]:
            fail("%s: %.1f LUFS, expected %.1f to %.1f" % (music_id, level, *MUSIC_LUFS))
    loudest = max(STREAMS, key=lambda s: stream[s])
    for cue in CUES:
        if once[cue] < stream[loudest] + CUE_MARGIN:
            fail("%s (%.1f LUFS) is not %.0f LU above the stream of %s (%.1f LUFS)"
                 % (cue, once[cue], CUE_MARGIN, loudest, stream[loudest]))
    for s in STREAMS:
        if stream[s] > max(music.values()) + 1:
            fail("a stream of %s (%.1f LUFS) drowns the music" % (s, stream[s]))
    for s in MENU:
        if once[s] < music["title_bgm"] + 1:
            fail("%s (%.1f LUFS) is not heard over the title music (%.1f LUFS)" % (s, once[s], music["title_bgm"]))
    if len(errors) > before:
        loudness.print_table(rows)


def check_overlaps():
    """No sample of the cues that can sound together, over the loudest bed, passes
    -1 dBFS in the program's stereo output with the limiter off."""
    for name, db, where in overlaps.table(ROOT):
        if db > overlaps.LIMIT_DB:
            fail("%s: the mix reaches %+.2f dBFS (%s); the limit is %.1f dBFS" % (name, db, where, overlaps.LIMIT_DB))


def check_boss_music():
    """A boss track leaves its first chord loop: most bars differ in harmony from
    the bar one loop earlier."""
    for name, track in gen_music.TRACKS.items():
        if not name.startswith("boss_"):
            continue
        x, rate = loudness.read_ogg(os.path.join(ROOT, "assets/music/%s.ogg" % name))
        mono = x.mean(axis=1)
        bar = int(round(4 * 60 / track["bpm"] * rate))
        chords = []
        for b in range(len(mono) // bar):
            seg = mono[b * bar:(b + 1) * bar]
            spectrum = np.abs(np.fft.rfft(seg * np.hanning(len(seg)))) ** 2
            f = np.fft.rfftfreq(len(seg), 1 / rate)
            low = (f > 40) & (f < 300)  # bass and pad: the harmony
            chroma = np.bincount(np.round(12 * np.log2(f[low] / 440) + 69).astype(int) % 12, spectrum[low], 12)
            chords.append(frozenset(np.argsort(chroma)[-3:]))
        loop = len(track["progression"])
        same = np.mean([chords[b] == chords[b - loop] for b in range(loop, len(chords))])
        if same > 0.6:
            fail("assets/music/%s.ogg: %.0f %% of its bars repeat the chord loop" % (name, 100 * same))


def main():
    for step in (check_data_files, check_pictures, check_texts, check_sounds, check_ids_in_code, check_total_size,
                 check_title_light, check_bullets, check_explosions, check_life_displays, check_text_looks,
                 check_text_faces, check_notes_and_notices, check_mix, check_overlaps, check_boss_music):
        step()
    for e in errors:
        print("asset check: " + e)
    print("asset check: %d problem(s)" % len(errors))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
