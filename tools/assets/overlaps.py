#!/usr/bin/python3
"""The loudest overlaps of cues that stage play can make, over the loudest bed,
as peaks of the stereo mix the program sends out (OpenAL Soft, limiter off).

    /usr/bin/python3 tools/assets/overlaps.py       # the table; exit 1 over the limit

What can sound together, from the game's effects and stage scripts:

- a boss event: its entrance (the teleport sweep, and a second later the impact
  and the clash; a repeated entrance restarts them, so the clash is taken anywhere
  within half a second of the impact), a lost phase (one of the three breaking
  panes with the pop) or the destruction (the large pane with the pop);
- on top of it, at any moment within half a second before or after, a hit taken
  or an extra ship; on top of an entrance also a lost phase's pane with its pop,
  for a boss whose first phase falls as it comes in (the weak-boss build's, or a
  strong player's);
- without a boss event, a hit with an extra ship (and an enemy's pop); in endless
  mode only the hit, as no extra ships come there.

The bed is the player's gunfire at its fastest (a shot every
restartable_frame_count frames) over a track: under a boss's entrance the boss
track from its start (the stage scripts start it with the impact, the stage
track having faded out before the sweep), under its other events a boss track
anywhere with the shots hitting the boss (both hit sounds, of a boss and of one
low on health, at their fastest; at an entrance with a lost phase too), under
the hit and the extra ship alone any stage or endless track. The
search first bounds every placement of the cues on a 10 ms grid by the sum of
their envelopes (the largest magnitude of each 10 ms), then mixes the worst few
placements, and the one with every cue started on the same frame (their attacks
on the same sample), exactly, sample by sample, over the bed placed every quarter
of a second along the whole track (at the entrance: with the shots falling
anywhere), and reports the largest sample.

Sounds are mono sources straight ahead: OpenAL Soft sends such a source to
each of the two channels at MONO_GAIN; the music is stereo and plays at its
volume. The data files' volumes apply, the players' volume settings at their
defaults (full). Needs NumPy and oggdec."""

import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import loudness as L  # noqa: E402
import manifest as M  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
RATE = 44100
MONO_GAIN = 0.5956  # OpenAL Soft, stereo output: a mono source at (0, 0, -1), per channel
LIMIT_DB = -1.0
GRID = 441  # 10 ms
WITHIN = 0.5  # seconds
ENTRANCE_SWEEP = -1.0  # the sweep starts 60 frames before the impact (the stage scripts)
BED_STEP = 0.25  # seconds between the bed's placements
EXACT_TRIES = 4  # placements of each event mixed exactly

BOSS_TRACKS = ["boss_1", "boss_2"]
PLAY_TRACKS = ["stage_1", "stage_2", "boss_1", "boss_2"]
ENDLESS_TRACKS = ["endless_calmness"]
GUNFIRE = "machinegun_shot_sound"
BOSS_HIT = "loud_hit_sound"  # the player's shots hitting a boss whose phase runs low
HIT = "hit_sound"  # and hitting it before (still sounding as the phase runs low)


def entries():
    out = {}
    for _cat, es in M.SOUND_CATEGORIES:
        for sound_id, file_name, alts, restart, volume, *_ in es:
            out[sound_id] = (file_name, alts or [], restart, volume)
    return out


def cue(sound_id, root=ROOT, table=None):
    """The sound's samples in one output channel: mono, at its volume and MONO_GAIN."""
    file_name, _alts, _restart, volume = (table or entries())[sound_id]
    x, rate = L.read_wav(os.path.join(root, "assets/sounds/%s.wav" % file_name))
    assert rate == RATE, file_name
    return x[:, 0] * volume * MONO_GAIN


def gunfire(seconds, root=ROOT, table=None, sound_id=GUNFIRE):
    """A stream of the sound at its fastest, one voice (a new start cuts the last)."""
    file_name, _alts, restart, volume = (table or entries())[sound_id]
    x, _ = L.read_wav(os.path.join(root, "assets/sounds/%s.wav" % file_name))
    shot = x[:, 0] * volume * MONO_GAIN
    n = int(seconds * RATE)
    out = np.zeros(n)
    step = int(round(restart / L.FPS * RATE))
    for i in range(0, n, step):
        length = min(len(shot), step, n - i)
        out[i:i + length] += shot[:length]
    return out


def bed(track, root=ROOT, table=None):
    """A track's two channels at the output rate, and the gunfire (one channel) as long."""
    volume = {m[1]: m[2] for m in M.MUSIC}.get(track, 1.0)
    x, rate = L.read_ogg(os.path.join(root, "assets/music/%s.ogg" % track))
    # band-limited resampling, as the mixer's: its peaks between the file's samples count too
    n = int(len(x) * RATE / rate)
    spectrum = np.fft.rfft(x, axis=0)
    music = np.fft.irfft(spectrum, n=n, axis=0) * (n / len(x)) * volume
    seconds = len(music) / RATE + 1
    hits = gunfire(seconds, root, table, BOSS_HIT) + gunfire(seconds, root, table, HIT)
    return music, gunfire(seconds, root, table), hits


def envelope(x):
    n = -(-len(x) // GRID)
    return np.pad(np.abs(x), (0, n * GRID - len(x))).reshape(n, GRID).max(axis=1)


def together(*sounds):
    """Sounds started on the same frame, as one."""
    out = np.zeros(max(len(x) for x in sounds))
    for x in sounds:
        out[:len(x)] += x
    return out


def events(c):
    """(name, fixed sounds as (samples, start in seconds), free sounds, beds): every
    pair and triple of cues that can start within WITHIN seconds of each other."""
    hit, extra = c["player_damage_sound"], c["player_extend_sound"]
    boss = [("entrance", [(c["boss_pre_appearance_sound"], ENTRANCE_SWEEP), (c["boss_post_appearance_sound_1"], 0.0)],
             [c["boss_post_appearance_sound_2"]])]
    for k in (1, 2, 3):
        boss.append(("lost phase %d" % k, [(c["boss_damage_sound_%d" % k], 0.0), (c["pop_sound"], 0.0)], []))
    boss.append(("destruction", [(c["boss_destruction_sound"], 0.0), (c["pop_sound"], 0.0)], []))
    out = []
    for name, fixed, free in boss:
        out.append((name, fixed, free, BOSS_TRACKS))
        for third, sound in (("hit", hit), ("extra ship", extra)):
            out.append(("%s, %s" % (name, third), fixed, free + [sound], BOSS_TRACKS))
    entrance = boss[0]
    for k in (1, 2, 3):
        lost = together(c["boss_damage_sound_%d" % k], c["pop_sound"])
        out.append(("entrance, lost phase %d" % k, entrance[1], entrance[2] + [lost], BOSS_TRACKS))
    out.append(("hit, extra ship", [(hit, 0.0)], [extra], PLAY_TRACKS))
    out.append(("hit, extra ship, pop", [(hit, 0.0)], [extra, c["pop_sound"]], PLAY_TRACKS))
    out.append(("hit (endless)", [(hit, 0.0)], [], ENDLESS_TRACKS))
    return out


def placements(fixed, free):
    """The EXACT_TRIES placements of the free sounds (offsets in grid steps from 0,
    within WITHIN seconds of it) whose envelope sum peaks highest."""
    h = int(WITHIN * RATE / GRID)
    origin = int(-min([0.0] + [at for _x, at in fixed]) * RATE / GRID) + h
    length = origin + h + max(len(envelope(x)) for x in [x for x, _ in fixed] + free) + 1
    base = np.zeros(length)
    for x, at in fixed:
        e = envelope(x)
        i = origin + int(round(at * RATE / GRID))
        base[i:i + len(e)] += e
    offsets = np.arange(-h, h + 1)

    def rows_of(x):
        e = envelope(x)
        rows = np.zeros((len(offsets), length))
        for r, d in enumerate(offsets):
            rows[r, origin + d:origin + d + len(e)] = e
        return rows

    if not free:
        return [()]
    first = rows_of(free[0])
    found = []
    if len(free) == 1:
        peaks = (first + base).max(axis=1)
        found = [(peaks[r], (offsets[r],)) for r in range(len(offsets))]
    else:
        second = rows_of(free[1])
        for r0, d0 in enumerate(offsets):
            peaks = (second + (base + first[r0])).max(axis=1)
            r1 = int(np.argmax(peaks))
            found.append((peaks[r1], (d0, offsets[r1])))
    found.sort(key=lambda f: -f[0])
    # cues started on the same frame start on the same sample, their attacks together
    same_frame = (0,) * len(free)
    return [f[1] for f in found[:EXACT_TRIES] if f[1] != same_frame] + [same_frame]


def mix(fixed, free, offsets):
    """The placed sounds summed into one channel, and the sample where time 0 falls."""
    starts = [at for _x, at in fixed] + [d * GRID / RATE for d in offsets]
    sounds = [x for x, _ in fixed] + free
    begin = min(starts)
    out = np.zeros(int((max(s + len(x) / RATE for s, x in zip(starts, sounds)) - begin) * RATE) + 1)
    for s, x in zip(starts, sounds):
        i = int(round((s - begin) * RATE))
        out[i:i + len(x)] += x
    return out, int(round(-begin * RATE))


def worst_over_bed(cues_sum, zero, beds, from_start, boss_hit):
    """The largest sample of the cues over each bed: placed every BED_STEP along the
    track, or, `from_start`, with the track starting at the cues' time 0 and the
    gunfire's shots falling anywhere (every 10 ms of its period)."""
    worst = (0.0, "")
    loud = np.abs(cues_sum) >= 0.5 * np.abs(cues_sum).max()  # only where the cues are loud can the sum peak
    idx = np.nonzero(loud)[0]
    for name, (music, gun, hits) in beds.items():
        if boss_hit:
            gun = gun + hits
        period = int(round(entries()[GUNFIRE][2] / L.FPS * RATE))
        if from_start:
            for phase in range(0, period, GRID):
                at = idx - zero
                keep = at >= 0
                seg = np.zeros((len(idx), 2))
                seg[keep] = music[at[keep]]
                seg += gun[idx + phase, None]
                peak = np.abs(seg + cues_sum[idx, None]).max()
                if peak > worst[0]:
                    worst = (peak, "%s from its start, shots %.2f s apart" % (name, period / RATE))
            continue
        for at in range(0, len(music) - len(cues_sum), int(BED_STEP * RATE)):
            seg = music[at + idx] + gun[at + idx, None]
            peak = np.abs(seg + cues_sum[idx, None]).max()
            if peak > worst[0]:
                worst = (peak, "%s at %.2f s" % (name, at / RATE))
    return worst


def table(root=ROOT):
    """Rows (overlap, peak in dBFS, where) for every overlap, loudest first."""
    t = entries()
    needed = ["player_damage_sound", "player_extend_sound", "boss_pre_appearance_sound", "pop_sound",
              "boss_post_appearance_sound_1", "boss_post_appearance_sound_2", "boss_destruction_sound"]
    c = {sid: cue(sid, root, t) for sid in needed + ["boss_damage_sound_%d" % k for k in (1, 2, 3)]}
    beds = {name: bed(name, root, t) for name in set(BOSS_TRACKS + PLAY_TRACKS + ENDLESS_TRACKS)}
    rows = []
    for name, fixed, free, tracks in events(c):
        worst = (0.0, "")
        for offsets in placements(fixed, free):
            cues_sum, zero = mix(fixed, free, offsets)
            peak, where = worst_over_bed(cues_sum, zero, {k: beds[k] for k in tracks}, name.startswith("entrance"),
                                         "lost phase" in name or "destruction" in name)
            if peak > worst[0]:
                at = ", ".join("%+.2f" % (d * GRID / RATE) for d in offsets)
                worst = (peak, where + ("; later cues at %s s" % at if at else ""))
        rows.append((name, 20 * np.log10(worst[0]), worst[1]))
    rows.sort(key=lambda r: -r[1])
    return rows


def main():
    rows = table()
    for name, db, where in rows:
        print("%-36s %+6.2f dBFS  %s" % (name, db, where))
    over = [r for r in rows if r[1] > LIMIT_DB]
    print("%d overlap(s) over %.1f dBFS" % (len(over), LIMIT_DB))
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
