#!/usr/bin/python3
"""Records the game's own sound output while a play script runs, and measures
how the cues stand out of it.

    record_mix.py [--program PATH] [--script PLAY] [--out DIR]    record, then measure
    record_mix.py --wav FILE                                      measure a recording

OpenAL Soft writes what it mixes to a WAV file when its "wave" backend is
chosen (ALSOFT_DRIVERS=wave, and a configuration file, named by ALSOFT_CONF,
that gives the file); the play tool (tools/play/play.py) starts the real program
under Xvfb and plays the script, by default tools/assets/mix.play: the title,
stage 1 with the fire key held, some hits taken, the boss and its end. The
output is 32-bit float with the limiter off, so a mix that would pass full scale
shows as such instead of being squeezed.

The cues are found in the recording by their own waveforms (a normalized
cross-correlation with the first 0.6 s of each cue file at its data-file volume).
For each occurrence the table gives the loudest 50-ms level of the mix while the
cue sounds and no later cue has started, the bed under it (the 90th percentile
and the median of the 50-ms levels in the 3 s before it, other cues left out)
and the rise of the first over the bed. Peaks at or above -1 dBFS are listed
with the time they happen. Levels are RMS over both channels, in dB relative to
full scale. Needs NumPy.
"""

import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import loudness  # noqa: E402
import manifest as M  # noqa: E402

RATE = 44100
WINDOW = 0.05  # seconds of a short-term level
HOP = 0.01
BED_SECONDS = 3.0
PEAK_LIMIT_DB = -1.0
# The cues a player must hear over the play, and how far over the bed's loud
# moments (dB over its 90th-percentile 50-ms level) each must rise.
CUE_GOALS = {
    "player_damage_sound": 8.0,
    "player_extend_sound": 4.0,
    "boss_pre_appearance_sound": 4.0,
    "boss_post_appearance_sound_1": 4.0,
    "boss_post_appearance_sound_2": 4.0,
    "boss_damage_sound_1": 4.0,
    "boss_damage_sound_2": 4.0,
    "boss_damage_sound_3": 4.0,
    "boss_destruction_sound": 4.0,
}
# Cues that are listed but have no goal over a bed.
OTHER_CUES = ["game_start_sound", "load_complete_sound"]
# A cue is taken as present where the correlation passes this.
MATCH = 0.5
DECIMATE = 4
# A cue is looked for by its first part only: a later cue that starts while it still
# sounds (the boss's entrance cuts into the sweep before it) changes the rest.
HEAD_SECONDS = 0.6
# A cue's level is taken until another cue starts at least this long after it.
LATER_CUE_SECONDS = 0.05

CONFIG = """[general]
drivers = wave
channels = stereo
sample-type = float32
frequency = %d
output-limiter = false
[wave]
file = %s
"""


def read_recording(path):
    """(samples x channels, rate) of a PCM or float WAV; a file whose writer was
    stopped before it closed (sizes left at zero) is read to its end."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("%s: not a WAV file" % path)
    pos, fmt = 12, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body_at = pos + 8
        if cid == b"fmt ":
            tag, channels, rate, _bps, _align, bits = struct.unpack("<HHIIHH", data[body_at:body_at + 16])
            if tag == 0xFFFE:  # extensible: the sub-format's first two bytes are the tag
                tag = struct.unpack("<H", data[body_at + 24:body_at + 26])[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data" and fmt:
            end = len(data) if size == 0 or body_at + size > len(data) else body_at + size
            tag, channels, rate, bits = fmt
            frame = channels * bits // 8
            raw = data[body_at:body_at + (end - body_at) // frame * frame]
            if tag == 3 and bits == 32:
                x = np.frombuffer(raw, "<f4").astype(float)
            elif tag == 1 and bits == 16:
                x = np.frombuffer(raw, "<i2").astype(float) / 32768
            else:
                raise ValueError("%s: format %d with %d bits is not read" % (path, tag, bits))
            return x.reshape(-1, channels), rate
        pos = body_at + size + (size & 1)
    raise ValueError("%s: no data" % path)


def db(power):
    return 10 * math.log10(max(power, 1e-20))


def short_levels(x, rate):
    """Power of every 50-ms window (10 ms apart), summed over the channels' mean."""
    power = np.mean(x ** 2, axis=1)
    cum = np.concatenate([[0.0], np.cumsum(power)])
    w, h = int(WINDOW * rate), int(HOP * rate)
    starts = np.arange(0, len(power) - w + 1, h)
    return (cum[starts + w] - cum[starts]) / w


def resample(x, rate_from, rate_to):
    if rate_from == rate_to:
        return x
    n = int(round(len(x) * rate_to / rate_from))
    return np.interp(np.arange(n) * rate_from / rate_to, np.arange(len(x)), x)


def cue_templates(rate, root=ROOT):
    """Sound id -> (mono samples at the data-file volume, at `rate`), from the sound
    files of the checkout at `root`."""
    out = {}
    for _cat, entries in M.SOUND_CATEGORIES:
        for sound_id, file_name, _alts, _restart, volume, *_ in entries:
            if sound_id in CUE_GOALS or sound_id in OTHER_CUES:
                x, r = loudness.read_wav(os.path.join(root, "assets/sounds/%s.wav" % file_name))
                out[sound_id] = resample(x.mean(axis=1) * volume, r, rate)
    return out


def find(mono, template, spacing=0):
    """(start sample, match, gain) where the template sounds in the mix: peaks of
    the normalized cross-correlation over MATCH, at least the template's length
    (or `spacing` samples, when longer) apart, with the least-squares gain of the
    template there. The search runs on a quarter of the samples (averages of
    four); starts are exact to four samples."""
    q = DECIMATE
    a = mono[:len(mono) // q * q].reshape(-1, q).mean(axis=1)
    t = template[:len(template) // q * q].reshape(-1, q).mean(axis=1)
    n = len(a) + len(t)
    m = 1 << int(math.ceil(math.log2(n)))
    corr = np.fft.irfft(np.fft.rfft(a, m) * np.conj(np.fft.rfft(t, m)), m)[:len(a)]
    cum = np.concatenate([[0.0], np.cumsum(a ** 2)])
    k = len(t)
    idx = np.arange(len(a))
    energy = cum[np.minimum(idx + k, len(a))] - cum[idx]
    t_energy = np.sum(t ** 2)
    score = corr / np.sqrt(np.maximum(energy, 1e-12) * t_energy)
    # the best place in every stretch of k samples that is also the best within k of it
    blocks = len(score) // k
    if blocks == 0:
        return []
    best = np.argmax(score[:blocks * k].reshape(blocks, k), axis=1) + np.arange(blocks) * k
    found = []
    for i in best[score[best] >= MATCH]:
        lo, hi = max(0, i - k), min(len(score), i + k + 1)
        if score[i] >= score[lo:hi].max() and (not found or i * q - found[-1][0] >= spacing):
            found.append((int(i) * q, float(score[i]), float(corr[i] / t_energy)))
    return found


def measure(x, rate, root=ROOT):
    """Rows (time, cue id, match, cue level, bed p90, bed median, rise, goal) and the
    list of (time, peak dBFS) at or over the limit, with the whole file's peak."""
    mono = x.mean(axis=1)
    levels = short_levels(x, rate)
    templates = cue_templates(rate, root)
    hop = int(HOP * rate)
    spans = []
    for cue, template in templates.items():
        for start, score, gain in find(mono, template[:int(HEAD_SECONDS * rate)], len(template)):
            # the cue sounds while its own 50-ms level is within 20 dB of its loudest
            own = short_levels(template[:, None], rate)
            audible = np.nonzero(own > own.max() / 100)[0]
            length = (audible[-1] + 1) * hop + int(WINDOW * rate) if len(audible) else len(template)
            spans.append((start, start + min(length, len(template)), cue, score, gain))
    spans.sort()
    later = int(LATER_CUE_SECONDS * rate)
    spans = [(start, min([end] + [s2 for s2, *_r in spans if s2 > start + later]), cue, score, gain)
             for start, end, cue, score, gain in spans]
    rows = []
    for start, end, cue, score, gain in spans:
        w0, w1 = start // hop, max(start // hop + 1, (end - int(WINDOW * rate)) // hop)
        level = levels[w0:w1 + 1].max()
        b0 = max(0, start - int(BED_SECONDS * rate)) // hop
        bed_idx = np.arange(b0, max(b0, start // hop - 1))
        keep = np.ones(len(bed_idx), bool)
        for s2, e2, *_rest in spans:
            if e2 > b0 * hop and s2 < start:
                keep &= ~((bed_idx * hop + int(WINDOW * rate) > s2) & (bed_idx * hop < e2))
        bed = levels[bed_idx[keep]] if keep.any() else np.array([1e-20])
        p90, median = np.percentile(bed, 90), np.median(bed)
        rows.append((start / rate, cue, score, gain, db(level), db(p90), db(median), db(level) - db(p90),
                     CUE_GOALS.get(cue)))
    peak = np.max(np.abs(x), axis=1)
    limit = 10 ** (PEAK_LIMIT_DB / 20)
    over = []
    i = 0
    hits = np.nonzero(peak >= limit)[0]
    while i < len(hits):
        j = i
        while j + 1 < len(hits) and hits[j + 1] - hits[i] < rate // 2:
            j += 1
        over.append((hits[i] / rate, 20 * math.log10(peak[hits[i]:hits[j] + 1].max())))
        i = j + 1
    return rows, over, 20 * math.log10(max(peak.max(), 1e-10))


def report(path, root=ROOT):
    x, rate = read_recording(path)
    rows, over, peak = measure(x, rate, root)
    levels = short_levels(x, rate)
    print("recording %s: %.1f s, %d Hz, peak %.2f dBFS, 50-ms levels: median %.1f, p90 %.1f dBFS"
          % (path, len(x) / rate, rate, peak, db(np.median(levels)), db(np.percentile(levels, 90))))
    print("%8s  %-30s %5s %5s %8s %8s %8s %7s  %s" % ("time", "cue", "match", "gain", "cue", "bed p90", "bed med",
                                                      "rise", "goal"))
    failed = 0
    for t, cue, score, gain, level, p90, median, rise, goal in rows:
        verdict = ""
        if goal is not None:
            verdict = "ok" if rise >= goal else "SHORT (%.0f)" % goal
            failed += rise < goal
        print("%8.2f  %-30s %5.2f %5.2f %8.1f %8.1f %8.1f %7.1f  %s"
              % (t, cue, score, gain, level, p90, median, rise, verdict))
    for t, level in over:
        print("peak %.2f dBFS at %.2f s" % (level, t))
        failed += 1
    seen = {r[1] for r in rows}
    for cue in CUE_GOALS:
        if cue not in seen:
            print("not heard in this recording: %s" % cue)
    return failed


def record(program, script, out):
    os.makedirs(out, exist_ok=True)
    wav = os.path.join(out, "mix.wav")
    conf = os.path.join(out, "alsoft.conf")
    with open(conf, "w") as f:
        f.write(CONFIG % (RATE, wav))
    env = dict(os.environ, ALSOFT_DRIVERS="wave", ALSOFT_CONF=conf)
    env.pop("SDL_AUDIODRIVER", None)
    cmd = [sys.executable, os.path.join(ROOT, "tools/play/play.py"), script, "--out", os.path.join(out, "play")]
    if program:
        cmd += ["--program", program]
    status = subprocess.run(cmd, env=env).returncode
    if status != 0:
        print("record_mix: the play script ended with status %d; measuring what was recorded" % status)
    return wav


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--program")
    p.add_argument("--script", default=os.path.join(HERE, "mix.play"))
    p.add_argument("--out")
    p.add_argument("--wav", help="measure this recording instead of making one")
    p.add_argument("--sounds-from", default=ROOT,
                   help="a checkout whose sound files the program played (default: this one)")
    a = p.parse_args()
    wav = a.wav or record(a.program, a.script, a.out or tempfile.mkdtemp(prefix="kestrune-mix-"))
    return 1 if report(wav, a.sounds_from) else 0


if __name__ == "__main__":
    sys.exit(main())
