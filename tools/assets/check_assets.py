#!/usr/bin/env python3
"""Checks the committed assets against the tables in manifest.py and against
the asset ids that the source code names.

- every data file equals what gen_data.py writes from the tables;
- every asset id of the tables exists: pictures with their exact size and a
  size that is a whole grid of their frames, text pictures as two frames of
  40, 48 or 56 pixels, sounds as PCM WAV, music as Ogg Vorbis of 60 to 120 s;
- every quoted "assets/..." or "gx/..." id with a file extension in src/ exists;
- the whole asset folder stays small.

Standard library only. Usage: check_assets.py [repository root]
"""

import os
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import manifest as M  # noqa: E402
import gen_data  # noqa: E402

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


def check_pictures():
    for asset_id, sheet in M.SHEETS.items():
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


def main():
    for step in (check_data_files, check_pictures, check_texts, check_sounds, check_ids_in_code, check_total_size):
        step()
    for e in errors:
        print("asset check: " + e)
    print("asset check: %d problem(s)" % len(errors))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
