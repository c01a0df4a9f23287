#!/usr/bin/python3
"""The music: six seamless loops, composed by rule from a seed per track
(chord progression, bass line, arpeggios, a generated melody, drums),
synthesized with NumPy and encoded as Ogg Vorbis."""

import math
import os

import numpy as np

import common as C
import loudness
import manifest as M
import synth as S

RATE = 32000
LOUDNESS = -25.5  # integrated LUFS of every track
TAIL = 4.0  # seconds of release and echo folded back onto the start

MODES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "harmonic": [0, 2, 3, 5, 7, 8, 11],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "lydian": [0, 2, 4, 6, 7, 9, 11],
}

# file name -> track description. progression: scale degrees (0-based), one per bar.
TRACKS = {
    "title": dict(title="Kestrel Dawn", bpm=100, bars=28, root=62, mode="major", seed=11,
                  progression=[0, 4, 5, 3], sections="IAABBAAB", drums="soft", lead=0.8, arp=16),
    "stage_1": dict(title="Glasswind", bpm=140, bars=48, root=57, mode="minor", seed=23,
                    progression=[0, 5, 2, 6], sections="IAABBAABBAAX", drums="drive", lead=1.0, arp=16),
    "boss_1": dict(title="Iron Petals", bpm=160, bars=56, root=52, mode="harmonic", seed=37,
                   progression=[0, 3, 4, 0, 5, 3, 4, 4], progression_b=[5, 5, 3, 3, 1, 1, 4, 4],
                   sections="IAABBAABBAABBX", drums="heavy", lead=1.0, arp=16),
    "stage_2": dict(title="Rainlight Circuit", bpm=128, bars=48, root=54, mode="dorian", seed=41,
                    progression=[0, 3, 0, 3, 5, 4, 3, 4], sections="IAABBAABBAAX", drums="drive", lead=0.9, arp=8),
    "boss_2": dict(title="Violet Pinwheel", bpm=150, bars=52, root=48, mode="minor", seed=53,
                   progression=[0, 6, 5, 4], progression_b=[3, 3, 5, 5, 6, 6, 4, 4],
                   sections="IAABBAABBAABX", drums="heavy", lead=1.0, arp=16),
    "endless_calmness": dict(title="Calm Orbit", bpm=90, bars=36, root=55, mode="lydian", seed=67,
                             progression=[0, 1, 5, 3], sections="IAABAABAB", drums="soft", lead=0.6, arp=8),
}


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12)


class Track:
    def __init__(self, track):
        self.track = track
        self.rng = np.random.default_rng(track["seed"])
        self.beat = 60.0 / track["bpm"]
        self.bar = 4 * self.beat
        self.length = track["bars"] * self.bar
        n = int(round((self.length + TAIL) * RATE))
        self.buses = {k: np.zeros(n) for k in ("pad", "bass", "arp", "lead", "kick", "snare", "hat")}
        self.scale = MODES[track["mode"]]

    # --- harmony ---
    def degree_note(self, degree, octave=0):
        s = self.scale
        return self.track["root"] + s[degree % 7] + 12 * (degree // 7 + octave)

    def chord(self, bar):
        """The bar's triad; a track with a second progression plays it in its B sections."""
        prog = self.track["progression"]
        if self.section(bar) == "B" and "progression_b" in self.track:
            prog = self.track["progression_b"]
        d = prog[bar % len(prog)]
        return [self.degree_note(d), self.degree_note(d + 2), self.degree_note(d + 4)]

    def section(self, bar):
        secs = self.track["sections"]
        return secs[min(len(secs) - 1, bar * len(secs) // self.track["bars"])]

    # --- rendering ---
    def add(self, bus, t0, wave_):
        i = int(round(t0 * RATE))
        end = min(len(self.buses[bus]), i + len(wave_))
        self.buses[bus][i:end] += wave_[:end - i]

    def note(self, bus, t0, dur, midi, vel, shape):
        f = midi_hz(midi)
        rel = {"pad": 0.8, "bass": 0.05, "arp": 0.25, "lead": 0.12}[bus]
        total = dur + rel
        n = int(round(total * RATE))
        if bus == "pad":
            w = sum(S.saw(f * d, total, RATE) for d in (0.996, 1.0, 1.004)) / 3
            env = S.adsr(n, RATE, 0.35, 0.3, 0.8, rel)
        elif bus == "bass":
            w = 0.6 * S.saw(f, total, RATE) + 0.4 * S.square(f, total, RATE)
            env = S.adsr(n, RATE, 0.005, 0.08, 0.7, rel)
        elif bus == "arp":
            w = S.triangle(f, total, RATE) * 0.7 + S.square(f * 2, total, RATE, 0.3) * 0.15
            env = np.exp(-np.arange(n) / RATE / (0.09 + 0.05 * shape))
        else:
            t = np.arange(n) / RATE
            vib = 1 + 0.006 * np.sin(2 * np.pi * 5.5 * t) * np.clip((t - 0.15) / 0.2, 0, 1)
            w = S.square(f * vib, total, RATE, 0.3) * 0.6 + S.saw(f * vib, total, RATE) * 0.4
            env = S.adsr(n, RATE, 0.01, 0.1, 0.75, rel)
        self.add(bus, t0, w * env * vel)

    def drums(self, bar, style, intensity):
        t0 = bar * self.bar
        b = self.beat
        kick, snare, hat = DRUMS
        if style == "soft":
            for k in range(4):
                if k in (0, 2):
                    self.add("kick", t0 + k * b, kick * 0.7 * intensity)
                self.add("hat", t0 + k * b + b / 2, hat * 0.5 * intensity)
            if bar % 2:
                self.add("snare", t0 + 3 * b, snare * 0.4 * intensity)
            return
        for k in range(4):
            self.add("kick", t0 + k * b, kick * (1.0 if k in (0, 2) else 0.8) * intensity)
            if k in (1, 3):
                self.add("snare", t0 + k * b, snare * 0.9 * intensity)
            for h in range(2 if style == "drive" else 4):
                step = b / (2 if style == "drive" else 4)
                self.add("hat", t0 + k * b + h * step, hat * (0.55 if h % 2 == 0 else 0.35) * intensity)
        if style == "heavy":
            self.add("kick", t0 + 3.5 * b, kick * 0.7 * intensity)
        if bar % 4 == 3:  # a small fill
            for k in range(4):
                self.add("snare", t0 + 3 * b + k * b / 4, snare * (0.4 + 0.15 * k) * intensity)

    def motif(self, bars):
        """A melody of `bars` bars: (beat offset, length in beats, scale step) triples."""
        rhythms = [[(0, 1), (1, 0.5), (1.5, 0.5), (2, 1.5), (3.5, 0.5)],
                   [(0, 1.5), (1.5, 0.5), (2, 1), (3, 1)],
                   [(0, 0.5), (0.5, 0.5), (1, 1), (2, 0.5), (2.5, 0.5), (3, 1)],
                   [(0, 2), (2, 1), (3, 0.5), (3.5, 0.5)]]
        out, step = [], 4
        for bar in range(bars):
            rhythm = rhythms[int(self.rng.integers(len(rhythms)))]
            for beat, length in rhythm:
                step += int(self.rng.choice([-2, -1, -1, 0, 1, 1, 2, 3, -3]))
                step = int(np.clip(step, 0, 11))
                out.append((bar * 4 + beat, length, step))
        return out

    def compose(self):
        track = self.track
        motifs = {"A": self.motif(4), "B": self.motif(4)}
        for bar in range(track["bars"]):
            sec = self.section(bar)
            t0 = bar * self.bar
            chord = self.chord(bar)
            # pad: the chord an octave down, whole bar
            for m in chord:
                self.note("pad", t0, self.bar, m - 12, 0.16, 0)
            # bass: root in eighths (softer in the intro and the breakdown)
            soft = sec in "IX"
            pattern = [0, 0, 12, 0, 0, 12, 0, 7] if track["drums"] != "soft" else [0, None, None, None, 7, None, 12, None]
            for k, off in enumerate(pattern):
                if off is None:
                    continue
                self.note("bass", t0 + k * self.beat / 2, self.beat / 2 * 0.9, chord[0] - 24 + off,
                          0.35 if soft else 0.5, 0)
            # arpeggio over the chord
            steps = track["arp"]
            seq = chord + [chord[0] + 12] + [chord[1] + 12, chord[0] + 12] + chord[1:][::-1]
            for k in range(steps):
                m = seq[k % len(seq)] + (12 if sec == "B" else 0)
                self.note("arp", t0 + k * self.bar / steps, self.bar / steps, m, 0.22, k % 3)
            # melody in A and B sections
            if sec in "AB" and track["lead"] > 0:
                mot = motifs[sec]
                base_bar = bar % 4
                for beat, length, step in mot:
                    if int(beat // 4) != base_bar:
                        continue
                    chord_tones = [self.scale.index((c - track["root"]) % 12) if (c - track["root"]) % 12 in self.scale else 0
                                   for c in chord]
                    deg = step
                    if beat % 2 == 0:  # strong beats land on chord tones
                        deg = min(range(12), key=lambda d: (min(abs(d % 7 - ct) for ct in chord_tones), abs(d - step)))
                    m = self.degree_note(deg, 1)
                    self.note("lead", t0 + (beat % 4) * self.beat, length * self.beat * 0.92, m,
                              0.2 * track["lead"], 0)
            if sec != "I" or bar % 2 == 1:
                self.drums(bar, track["drums"], 0.6 if sec == "X" else 1.0)

    def mixdown(self):
        L = int(round(self.length * RATE))
        cut = {"pad": 1800, "bass": 900, "arp": 3800, "lead": 4500, "kick": 8000, "snare": 9000, "hat": 12000}
        gain = {"pad": 0.9, "bass": 0.8, "arp": 0.55, "lead": 0.75, "kick": 0.9, "snare": 0.5, "hat": 0.3}
        pan = {"pad": 0.0, "bass": 0.0, "arp": -0.35, "lead": 0.1, "kick": 0.0, "snare": 0.05, "hat": 0.4}
        left, right = np.zeros(L), np.zeros(L)
        for name, bus in self.buses.items():
            x = bus[:L].copy()
            x[:len(bus) - L] += bus[L:]          # fold the tail onto the start: a seamless loop
            x = S.circular_lowpass(x, cut[name], RATE)
            if name in ("arp", "lead"):         # echo, wrapped around the loop as well
                d = int(round(self.beat * 0.75 * RATE))
                x = x + 0.35 * np.roll(x, d) + 0.12 * np.roll(x, 2 * d)
            if name == "pad":                   # widen: slightly different echoes per side
                lx = x + 0.3 * np.roll(x, int(0.031 * RATE))
                rx = x + 0.3 * np.roll(x, int(0.047 * RATE))
            else:
                lx = rx = x
            g = gain[name]
            left += lx * g * math.cos((pan[name] + 1) * math.pi / 4) * math.sqrt(2)
            right += rx * g * math.sin((pan[name] + 1) * math.pi / 4) * math.sqrt(2)
        room = 0.18 * (np.roll(left + right, int(0.073 * RATE)) + np.roll(left + right, int(0.113 * RATE))) / 2
        room = S.circular_lowpass(room, 2500, RATE)
        stereo = np.stack([left + room, right + room], axis=1)
        stereo = np.tanh(stereo / (np.max(np.abs(stereo)) + 1e-9) * 1.4)
        # every track at the same loudness, under the sound effects
        return stereo * 10 ** ((LOUDNESS - loudness.integrated(stereo, RATE)) / 20)


def make_drums():
    rng = np.random.default_rng(5)
    t = np.arange(int(0.35 * RATE)) / RATE
    kick = np.sin(2 * np.pi * np.cumsum(45 + 110 * np.exp(-t / 0.03)) / RATE) * np.exp(-t / 0.12)
    t2 = np.arange(int(0.25 * RATE)) / RATE
    snare = (S.bandpass(rng.uniform(-1, 1, len(t2)), 900, 7000, RATE) * np.exp(-t2 / 0.06)
             + 0.5 * np.sin(2 * np.pi * 190 * t2) * np.exp(-t2 / 0.04))
    t3 = np.arange(int(0.06 * RATE)) / RATE
    hat = S.highpass(rng.uniform(-1, 1, len(t3)), 7000, RATE) * np.exp(-t3 / 0.015)
    return kick, snare / np.max(np.abs(snare)), hat / np.max(np.abs(hat))


DRUMS = make_drums()


def main():
    shipped = {f for _id, f, _v, ship in M.MUSIC if ship}
    assert shipped == set(TRACKS), shipped ^ set(TRACKS)
    for k, (name, track) in enumerate(TRACKS.items()):
        tr = Track(track)
        lo, hi = M.MUSIC_SECONDS
        assert lo <= tr.length <= hi, (name, tr.length)
        tr.compose()
        S.write_ogg(os.path.join(C.ROOT, "assets/music/%s.ogg" % name), tr.mixdown(), RATE, quality=0, serial=100 + k)


if __name__ == "__main__":
    main()
