#!/usr/bin/python3
"""Sound effects (16-bit WAV) for every file of sounds.yaml, and the engine's
beep and start-up sound (Ogg Vorbis). Everything is synthesized; fixed seeds."""

import os

import numpy as np

import common as C
import loudness as L
import manifest as M
import synth as S
from synth import RATE

AMBIENT_RATE = 22050


def rng(name):
    return np.random.default_rng(abs(hash_name(name)) % (2 ** 32))


def hash_name(name):
    h = 2166136261
    for ch in name.encode():
        h = ((h ^ ch) * 16777619) & 0xFFFFFFFF
    return h


def place(buf, sound, at):
    i = int(at * RATE)
    end = min(len(buf), i + len(sound))
    buf[i:end] += sound[:end - i]


def pluck_partials(freqs, seconds, taus, amps=None):
    t = S.t_axis(seconds)
    out = np.zeros_like(t)
    amps = amps or [1.0] * len(freqs)
    for f, tau, a in zip(freqs, taus, amps):
        out += a * np.sin(2 * np.pi * f * t) * np.exp(-t / tau)
    return out


# --- menu --------------------------------------------------------------------

def cursor_move():
    r = rng("cursor")
    # a hollow knock that rings long enough to be heard over the title music
    body = pluck_partials([620, 1240, 1910, 2730], 0.16, [0.045, 0.026, 0.016, 0.009], [1, 0.6, 0.35, 0.2])
    click = S.bandpass(S.noise(0.16, r), 800, 5000) * S.exp_decay(0.16, 0.004)
    return S.fade_edges(body + 0.8 * click, fade_in=0.0005)


def decision():
    r = rng("decision")
    click = S.bandpass(S.noise(0.18, r), 1500, 8000) * S.exp_decay(0.18, 0.003)
    t = S.t_axis(0.18)
    f = np.where(t < 0.05, 1318.5, 1760.0)
    tone = S.sine(f, 0.18) * S.adsr(len(t), RATE, 0.002, 0.03, 0.5, 0.1)
    return S.fade_edges(0.7 * click + 0.5 * tone)


# --- shots ---------------------------------------------------------------------

def gun_shot(r, length, thump_hz, bright, tail_tau):
    n = S.noise(length, r)
    crack = S.bandpass(n, bright, 6500) * S.exp_decay(length, 0.01)
    body = S.lowpass(n, 1800) * S.exp_decay(length, tail_tau)
    t = S.t_axis(length)
    thump = np.sin(2 * np.pi * np.cumsum(thump_hz * (1 + 2.5 * np.exp(-t / 0.01))) / RATE) * np.exp(-t / 0.05)
    return crack * 0.5 + body * 1.0 + thump * 1.0


def machinegun_shot():
    r = rng("machinegun")
    out = np.zeros(int(0.42 * RATE))
    for k in range(5):
        place(out, gun_shot(r, 0.16, 90, 3000, 0.03) * (1 - 0.1 * k), 0.07 * k)
    return S.fade_edges(out)


def weak_shot(variant):
    r = rng("weak%d" % variant)
    out = np.zeros(int(0.45 * RATE))
    shots = 3 + variant % 3
    gap = 0.045 + 0.008 * (variant % 4)
    for k in range(shots):
        s = S.lowpass(gun_shot(r, 0.14, 70 + 6 * variant, 2500, 0.025), 1800 + 150 * variant)
        place(out, s * r.uniform(0.6, 1.0), k * gap + r.uniform(0, 0.008))
    return S.fade_edges(out)


def strong_shot():
    return S.fade_edges(gun_shot(rng("strong"), 0.3, 70, 2500, 0.045))


def windy_shot():
    r = rng("windy")
    shot = gun_shot(r, 0.7, 80, 3000, 0.04)
    t = S.t_axis(0.7)
    breath = S.noise(0.7, r)
    # a breathy tail: two bands of noise that fall in pitch
    tail = (S.bandpass(breath, 500, 1400) * np.exp(-t / 0.25) * np.clip(t / 0.03, 0, 1)
            + 0.5 * S.bandpass(breath, 1800, 3500) * np.exp(-t / 0.12))
    return S.fade_edges(shot + 0.7 * tail)


# --- breaks, pops, hits ------------------------------------------------------

def ice_break(pitch):
    r = rng("ice")
    length = 0.6
    out = np.zeros(int(length * RATE))
    for k in range(14):
        f = r.uniform(2200, 5200) * pitch
        at = r.uniform(0, 0.22)
        ping = pluck_partials([f, f * 1.51, f * 2.23], 0.3, [0.06, 0.04, 0.025], [1, 0.4, 0.2])
        place(out, ping * r.uniform(0.3, 1.0), at)
    crack = S.bandpass(S.noise(length, r), 3000 * pitch, 9000) * S.exp_decay(length, 0.025)
    return S.fade_edges(out * 0.5 + crack * 0.6)


def pop():
    r = rng("pop")
    t = S.t_axis(0.09)
    burst = S.lowpass(S.noise(0.09, r), 3500) * np.exp(-t / 0.012)
    thump = np.sin(2 * np.pi * 180 * t) * np.exp(-t / 0.02)
    return S.fade_edges(burst + 0.6 * thump, fade_in=0.0003)


def hit():
    r = rng("hit")
    t = S.t_axis(0.2)
    f = 55 + 110 * np.exp(-t / 0.02)
    thud = S.sine(f, 0.2) * np.exp(-t / 0.06)
    slap = S.bandpass(S.noise(0.2, r), 400, 3000) * np.exp(-t / 0.015)
    return S.fade_edges(thud + 0.6 * slap)


# --- boss --------------------------------------------------------------------

def boss_pre_appearance():
    r = rng("teleport")
    length = 1.6
    t = S.t_axis(length)
    f = 180 * (8 ** (t / length))
    warble = 1 + 0.03 * np.sin(2 * np.pi * 13 * t)
    tone = S.sine(f * warble, length) + 0.4 * S.sine(f * 1.5 * warble, length)
    whoosh = S.bandpass(S.noise(length, r), 800, 6000) * (t / length) ** 2
    env = np.clip(t / 0.2, 0, 1) * np.clip((length - t) / 0.15, 0, 1)
    # Its data-file volume is low and the stage music is fading out under it:
    # squared off, the sweep is dense enough to rise over the music's last bars.
    return S.fade_edges(saturate(0.6 * tone + 0.5 * whoosh, 8.0) * env)


def boss_post_appearance_1():
    r = rng("impact")
    length = 1.6
    t = S.t_axis(length)
    boom = S.sine(40 + 60 * np.exp(-t / 0.05), length) * np.exp(-t / 0.45)
    crash = S.lowpass(S.noise(length, r), 4000) * np.exp(-t / 0.25)
    return S.fade_edges(saturate(boom + 0.7 * crash, 10.0), fade_in=0.0005)


def boss_post_appearance_2():
    r = rng("clash")
    length = 1.8
    partials = [523, 1187, 1732, 2551, 3320, 4130]
    ring = pluck_partials(partials, length, [0.9, 0.6, 0.45, 0.3, 0.22, 0.15], [1, 0.7, 0.6, 0.45, 0.3, 0.2])
    ring2 = pluck_partials([p * 1.013 for p in partials], length, [0.8, 0.5, 0.4, 0.3, 0.2, 0.12], [0.6, 0.5, 0.4, 0.3, 0.2, 0.1])
    scrape = S.bandpass(S.noise(length, r), 2000, 7000) * S.exp_decay(length, 0.04)
    return S.fade_edges(saturate(0.45 * (ring + ring2) + 0.5 * scrape, 6.0), fade_in=0.0005)


def crash(take, large=False, drive=6.0):
    """A pane breaking hard, for the cues a player must hear in play (the hit taken,
    a boss's phase lost, a boss destroyed): the crash holds a moment before it
    decays and is saturated, so its loud part is dense (little above its own
    average) and stands over the music and gunfire without peaks that would push
    the mix to full scale."""
    r = rng("glass%d" % take)
    length = 2.0 if large else 0.9
    hold_s = 0.2 if large else 0.12
    out = np.zeros(int(length * RATE))
    for k in range(70 if large else 34):
        f = r.uniform(1600, 5500)
        at = (0.8 if large else 0.3) * r.random() ** 2.2
        tinkle = pluck_partials([f, f * 2.76, f * 5.4], 0.25, [0.04, 0.022, 0.012], [1, 0.5, 0.25])
        place(out, tinkle * r.uniform(0.3, 1.0), at)
    t = S.t_axis(length)
    hold = np.where(t < hold_s, 1.0, np.exp(-(t - hold_s) / (0.15 if large else 0.07)))
    crack = S.bandpass(S.noise(length, r), 900, 7000) * hold
    thump = S.sine((45 if large else 70) + 90 * np.exp(-t / 0.02), length) * np.exp(-t / (0.3 if large else 0.09))
    x = 0.35 * out / np.max(np.abs(out)) + crack / np.max(np.abs(crack)) + 0.5 * thump
    return S.fade_edges(saturate(x, drive), fade_in=0.0003, fade_out=0.05)


def saturate(x, drive=6.0):
    """Soft clipping: the loud parts packed close to their peak."""
    return np.tanh(drive * x / np.max(np.abs(x))) / np.tanh(drive)


# --- signals -------------------------------------------------------------------

def soft_square(freq, seconds):
    return S.lowpass(S.square(freq, seconds), freq * 4)


def extend():
    length = 0.7
    out = np.zeros(int(length * RATE))
    for f, at, dur in ((880, 0.0, 0.16), (1318.5, 0.14, 0.45)):
        n = int(dur * RATE)
        note = soft_square(f, dur) * S.adsr(n, RATE, 0.004, 0.05, 0.6, dur * 0.6)
        place(out, 0.5 * note, at)
    # squared off a little more, the two tones are dense (little above their own
    # average) and stand over the music without high peaks
    return S.fade_edges(saturate(out, 2.0))


def bell(freq, seconds, bright=1.0):
    return pluck_partials([freq, freq * 2.0, freq * 2.76, freq * 4.07, freq * 5.4], seconds,
                          [0.9, 0.5, 0.35, 0.2, 0.12], [1, 0.5 * bright, 0.4 * bright, 0.25 * bright, 0.15 * bright])


def load_complete():
    out = np.zeros(int(1.5 * RATE))
    place(out, bell(1046.5, 1.4), 0.0)
    place(out, 0.7 * bell(1568, 1.2), 0.09)
    return S.fade_edges(out)


def game_start():
    length = 2.2
    out = np.zeros(int(length * RATE))
    t = S.t_axis(1.2)
    ping = np.sin(2 * np.pi * 1250 * t) * np.exp(-t / 0.22) * np.clip(t / 0.004, 0, 1)
    for k, gain in enumerate((1.0, 0.45, 0.2, 0.09)):
        place(out, gain * S.lowpass(ping, 6000 - 1200 * k), 0.28 * k)
    return S.fade_edges(out)


# --- loading ambiences (seamless loops) ----------------------------------------

def ambient_loop(fn, seconds, name):
    fade = int(1.0 * AMBIENT_RATE)
    n = int(seconds * AMBIENT_RATE)
    x = fn(n + fade, np.random.default_rng(hash_name(name)))
    return S.normalize(S.loop_crossfade(x, n, fade), -11.0)


def drone(n, r):
    t = np.arange(n) / AMBIENT_RATE
    out = np.zeros(n)
    for f, a in ((55, 1.0), (82.41, 0.6), (110, 0.5), (164.8, 0.25), (220.5, 0.12)):
        lfo = 1 + 0.004 * np.sin(2 * np.pi * t / 10.0 * (1 + f / 500))
        out += a * np.sin(2 * np.pi * np.cumsum(f * lfo) / AMBIENT_RATE)
    air = S.lowpass(r.uniform(-1, 1, n), 400, AMBIENT_RATE) * (0.6 + 0.4 * np.sin(2 * np.pi * t / 5.0))
    return 0.6 * out + 0.8 * air


def rain(n, r):
    base = S.bandpass(r.uniform(-1, 1, n), 300, 7000, AMBIENT_RATE) * 0.5
    drops = np.zeros(n)
    for _ in range(int(n / AMBIENT_RATE * 60)):
        i = int(r.integers(0, n - 2000))
        f = r.uniform(1500, 5000)
        k = np.arange(1500) / AMBIENT_RATE
        drops[i:i + 1500] += r.uniform(0.1, 0.5) * np.sin(2 * np.pi * f * k * (1 - 0.4 * k)) * np.exp(-k / 0.006)
    rumble = S.lowpass(r.uniform(-1, 1, n), 150, AMBIENT_RATE) * 2.0
    return base + drops + rumble


def kitchen(n, r):
    water = S.bandpass(r.uniform(-1, 1, n), 500, 3000, AMBIENT_RATE) * 0.15
    t = np.arange(n) / AMBIENT_RATE
    water *= 0.5 + 0.5 * (np.sin(2 * np.pi * t / 7.0) > 0.2)
    out = water
    for _ in range(int(n / AMBIENT_RATE * 1.6)):
        i = int(r.integers(0, n - 9000))
        f = r.uniform(900, 2600)
        k = np.arange(9000) / AMBIENT_RATE
        clink = sum(a * np.sin(2 * np.pi * f * m * k) * np.exp(-k / tau)
                    for m, a, tau in ((1, 1, 0.18), (2.32, 0.5, 0.1), (4.25, 0.3, 0.05)))
        out[i:i + 9000] += r.uniform(0.05, 0.25) * clink
    return out


# --- engine --------------------------------------------------------------------

def beep():
    t = S.t_axis(0.12)
    return S.fade_edges(0.5 * np.sin(2 * np.pi * 880 * t) * S.adsr(len(t), RATE, 0.004, 0.02, 0.8, 0.05))


def startup():
    """Five plucked notes timed with the five logo pieces, over a soft chord."""
    length = 2.6
    out = np.zeros(int(length * RATE))
    for at, f in zip((0.041, 0.184, 0.334, 0.495, 0.636), (523.25, 659.26, 783.99, 987.77, 1174.66)):
        place(out, 0.35 * bell(f, 1.4, 0.6), at)
    t = S.t_axis(2.0)
    pad = sum(np.sin(2 * np.pi * f * t) for f in (261.63, 392.0, 493.88, 587.33)) * np.clip((t - 0.6) / 0.3, 0, 1) * np.exp(-np.clip(t - 0.9, 0, None) / 0.4)
    place(out, 0.1 * pad, 0.0)
    return S.fade_edges(out)


SOUNDS = {
    "cursor_move": cursor_move, "decision": decision,
    "machinegun_shot": machinegun_shot,
    **{"weak_shot_%d" % v: (lambda v=v: weak_shot(v)) for v in range(1, 8)},
    "strong_shot": strong_shot, "windy_shot": windy_shot,
    "break_1": lambda: ice_break(1.0), "break_2": lambda: ice_break(1.26), "break_3": lambda: ice_break(0.8),
    "pop": pop, "hit": hit,
    "boss_pre_appearance": boss_pre_appearance,
    "boss_post_appearance_1": boss_post_appearance_1, "boss_post_appearance_2": boss_post_appearance_2,
    # The hit taken is driven harder than the boss's takes: as loud over 50 ms at a
    # lower peak, so a hit over the loudest gunfire and music stays under -1 dBFS.
    "glass_break_1": lambda: crash(1, drive=12.0),
    **{"glass_break_%d" % k: (lambda k=k: crash(k)) for k in range(2, 5)},
    "glass_break_large": lambda: crash(9, True),
    "extend": extend, "load_complete": load_complete, "game_start": game_start,
}
AMBIENCES = {
    "loading_drone": (drone, 12.0),
    "loading_rain": (rain, 10.0),
    "loading_kitchen": (kitchen, 12.0),
}


# How loud a sound id is heard once (the loudest 400 ms, in LUFS, after its volume
# in sounds.yaml), for the sounds whose level the mix sets. The volumes are fixed by
# the data files, so the files carry the mix. Under the cues a player must hear in
# play, everything else sits low: the music at -25.5 LUFS, a stream of shots at the
# fastest allowed rate under about -29, the menu sounds a few LU over the title
# music, the loading screens as low. That leaves the cues room under full scale to
# rise well over the music and gunfire (a hit taken by 8 dB and more, the others by
# 4), also where they sound together. Every other sound keeps its peak at -1 dBFS,
# or at its CEILING.
HEARD = {
    "cursor_move_sound": -22.0,
    "decision_sound": -20.0,
    "weak_shot_sound": -37.0,
    "windy_shot_sound": -37.5,
    "loud_hit_sound": -36.0,
    "player_extend_sound": -12.0,
}
PEAK = 10 ** (-1.0 / 20)
# Peaks (dBFS) of files kept under -1 dBFS. The cues a player must not miss in play
# (hit taken, extend, boss events) are saturated crashes, impacts, clashes and tones
# whose loudness comes from density: their peaks leave room for the music and
# gunfire under them and for the cues that can sound with them (a hit and an extra
# ship on top of a boss's entrance, lost phase or destruction), so that the loudest
# of those overlaps stays under -1 dBFS (overlaps.py works them out). The hit taken
# has the most of that room, the boss's entrance, which comes over a quiet bed, the
# least. The player's gunfire, the enemies' shots, breaks and pops sit low under
# them. The game-start ping plays together with the load chime over the loading
# sound.
CEILING = {
    "glass_break_1": -7.0, "glass_break_2": -10.5, "glass_break_3": -10.5, "glass_break_4": -10.5,
    "glass_break_large": -11.5, "boss_post_appearance_1": -13.0, "boss_post_appearance_2": -12.0,
    "machinegun_shot": -18.5, "strong_shot": -12.5,
    "break_1": -7.0, "break_2": -7.0, "break_3": -7.0, "pop": -7.0,
    "game_start": -13.0, "load_complete": -9.0,
}


def file_targets():
    """File name -> loudness of the file alone, from HEARD and the volumes."""
    out = {}
    for _cat, entries in M.SOUND_CATEGORIES:
        for sound_id, file_name, alts, _restart, volume, *_ in entries:
            if sound_id in HEARD:
                for f in [file_name] + (alts or []):
                    out[f] = HEARD[sound_id] - 20 * np.log10(volume)
    return out


def fit_loudness(x, target, rate=RATE):
    """x scaled (and peak-limited at -1 dBFS where it must be) to `target` LUFS."""
    gain_db = 0.0
    for _ in range(12):
        y = S.limit(x * 10 ** (gain_db / 20), PEAK, rate)
        miss = target - L.momentary_max(y[:, None], rate)
        if abs(miss) < 0.05:
            return y
        gain_db += miss
    raise ValueError("cannot reach %.1f LUFS" % target)


def main():
    wanted = set()
    for _cat, entries in M.SOUND_CATEGORIES:
        for _id, f, alts, *_ in entries:
            wanted.update([f] + (alts or []))
    wanted -= M.SOUNDS_WITHOUT_FILE
    assert wanted == set(SOUNDS) | set(AMBIENCES), sorted(wanted ^ (set(SOUNDS) | set(AMBIENCES)))
    targets = file_targets()
    for name, fn in SOUNDS.items():
        x = S.normalize(fn(), CEILING.get(name, -1.0))
        if name in targets:
            x = fit_loudness(x, targets[name])
        S.write_wav(os.path.join(C.ROOT, "assets/sounds/%s.wav" % name), x)
    for name, (fn, seconds) in AMBIENCES.items():
        S.write_wav(os.path.join(C.ROOT, "assets/sounds/%s.wav" % name), ambient_loop(fn, seconds, name), AMBIENT_RATE)
    S.write_ogg(os.path.join(C.ROOT, "src/gx/assets/sounds/beep.ogg"), beep(), quality=3, serial=11)
    S.write_ogg(os.path.join(C.ROOT, "src/gx/assets/sounds/gx.ogg"), S.normalize(startup(), -3.0), quality=3, serial=12)


if __name__ == "__main__":
    main()
