#!/usr/bin/python3
"""Writes assets/data/settings.yaml, stages.yaml, music.yaml and sounds.yaml
from the tables in manifest.py, and copies the engine fonts with their licences."""

import os
import shutil

import manifest as M

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))


def write(rel, text):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def num(v):
    return str(int(v)) if float(v).is_integer() else repr(float(v))


def settings_yaml():
    out = ["# Start-up switches and lists, read once when the game starts.",
           "language_code_list:"]
    out += ["  - %s" % lang for lang in M.LANGUAGES]
    out += ["demo: false",
            "force_reset_bloc: false",
            "antialiasing: true",
            "no_player: false",
            "endless_bloc_patterns_count:",
            "  endless_calmness: 30",
            ""]
    return "\n".join(out)


def stages_yaml():
    out = ["# The playable stages: sounds, music, pattern files and what follows each one."]
    for name, entry in M.STAGES:
        out.append("%s:" % name)
        for key in M.STAGE_KEY_ORDER:
            if key not in entry:
                continue
            v = entry[key]
            if isinstance(v, bool):
                out.append("  %s: %s" % (key, "true" if v else "false"))
            elif isinstance(v, list):
                out.append("  %s:" % key)
                out += ["    - %s" % item for item in v]
            else:
                out.append("  %s: %s" % (key, v))
    out.append("")
    return "\n".join(out)


def music_yaml():
    out = ["# Music tracks by id. Every shipped track was composed and synthesized for Kestrune",
           "# by tools/assets/gen_music.py and encoded as Ogg Vorbis. Entries whose file is not",
           "# among the assets play nothing."]
    for music_id, file_name, volume, _shipped in M.MUSIC:
        out.append("%s:" % music_id)
        out.append("  file_name: %s" % file_name)
        out.append("  volume: %s" % num(volume))
    out.append("")
    return "\n".join(out)


def sounds_yaml():
    out = ["# Sound categories: sound id -> file under assets/sounds/ and how it replays.",
           "# Every sound effect was synthesized for Kestrune by tools/assets/gen_sounds.py;",
           "# no recordings or third-party samples are used."]
    for category, entries in M.SOUND_CATEGORIES:
        out.append("%s:" % category)
        for sound_id, file_name, alts, restartable, volume, what in entries:
            out.append("  # %s" % what)
            out.append("  %s:" % sound_id)
            out.append("    file_name: %s" % file_name)
            if alts is not None:
                out.append("    alternative_file_names:")
                out += ["      - %s" % a for a in alts]
            out.append("    force_restart: true")
            out.append("    restartable_frame_count: %d" % restartable)
            out.append("    volume: %s" % num(volume))
    out.append("")
    return "\n".join(out)


def copy_fonts():
    for rel, (src, licence, family) in M.FONTS.items():
        dst = os.path.join(ROOT, "src/gx/assets", rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copyfile(src, dst)
        base = os.path.splitext(dst)[0]
        with open(licence, encoding="utf-8") as f:
            text = f.read()
        header = ("%s (%s) is %s, copied unchanged from Debian's %s package.\n"
                  "Its copyright and licence follow.\n\n"
                  % (family, os.path.basename(rel), os.path.basename(src), licence.split("/")[4]))
        with open(base + "_LICENSE.txt", "w", encoding="utf-8", newline="\n") as f:
            f.write(header + text)


def main():
    write("assets/data/settings.yaml", settings_yaml())
    write("assets/data/stages.yaml", stages_yaml())
    write("assets/data/music.yaml", music_yaml())
    write("assets/data/sounds.yaml", sounds_yaml())
    copy_fonts()


if __name__ == "__main__":
    main()
