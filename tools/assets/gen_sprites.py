#!/usr/bin/python3
"""Actor, boss, bullet, effect, particle and life-display sheets.

Actors show frame i when turned i degrees clockwise from "up"; every shape
here is symmetric under a half turn (ships spin, bullets point along their
motion), and a shape with k-fold symmetry repeats after 360/k frames."""

import math
import random

from PIL import Image, ImageFilter

import common as C
from common import Canvas, rgba, rotate_pts, mix

SEED = 1604


def soft_shadow(img, radius=2.5, alpha=0.45, color=(20, 24, 48)):
    """A thin dark halo that keeps light shapes readable on the light field."""
    a = img.split()[3].filter(ImageFilter.GaussianBlur(radius)).point(lambda v: int(v * alpha))
    halo = Image.new("RGBA", img.size, rgba(color, 0))
    halo.putalpha(a)
    return Image.alpha_composite(halo, img)


def radial(c, parts, fn):
    for k in range(parts):
        fn(360.0 * k / parts)


# ---------------------------------------------------------------------------
# Ships and bullets
# ---------------------------------------------------------------------------

def player_frame(i, _n):
    c = Canvas(72)
    rot = i
    blade = [(-5, -5), (-9, -16), (-6, -27), (2, -33), (8, -29), (5, -20), (7, -10), (5, -4)]
    fin = [(6, -3), (18, -6), (24, -2), (18, 3), (6, 3)]
    for k in (0, 180):
        c.poly(rotate_pts(blade, rot + k), fill=rgba(C.TEAL), outline=rgba(C.TEAL_DARK), width=2.2)
        inner = [(-4, -8), (-5, -17), (-2, -25), (2, -28), (2, -12)]
        c.poly(rotate_pts(inner, rot + k), fill=rgba((120, 222, 232)))
        c.poly(rotate_pts(fin, rot + k), fill=rgba((28, 104, 140)), outline=rgba(C.TEAL_DARK), width=1.8)
    c.circle(0, 0, 8.5, fill=rgba((245, 250, 252)), outline=rgba(C.TEAL_DARK), width=2.2)
    c.circle(0, 0, 3.2, fill=rgba((255, 150, 60)))
    return soft_shadow(c.result(), 2.0, 0.5)


def enemy_frame(i, _n):
    c = Canvas(72)
    pts = []
    for k in range(8):
        ang = math.radians(45 * k + i - 90 + (10 if k % 2 else 0))
        r = 29 if k % 2 == 0 else 11
        pts.append((r * math.cos(ang), r * math.sin(ang)))
    c.poly(pts, fill=rgba(C.CRIMSON), outline=rgba(C.CRIMSON_DARK), width=2.4)
    inner = [(p[0] * 0.55, p[1] * 0.55) for p in pts]
    c.poly(inner, fill=rgba((250, 120, 140)))
    sq = rotate_pts([(-7, -7), (7, -7), (7, 7), (-7, 7)], i + 45)
    c.poly(sq, fill=rgba((96, 18, 40)), outline=rgba(C.CRIMSON_DARK), width=1.5)
    c.circle(0, 0, 3.2, fill=rgba((255, 236, 200)))
    return soft_shadow(c.result(), 2.0, 0.45)


def enemy_bullet_frame(i, _n):
    c = Canvas(46)
    halo = [(9 * math.sin(t), -15 * math.cos(t)) for t in [k * math.pi / 24 for k in range(48)]]
    c.poly(rotate_pts(halo, i), fill=rgba((236, 70, 140), 70))
    pts = [(7 * math.sin(t), -12 * math.cos(t)) for t in [k * math.pi / 24 for k in range(48)]]
    c.poly(rotate_pts(pts, i), fill=rgba((226, 40, 120)), outline=rgba((70, 8, 60)), width=2.2)
    core = [(2.6 * math.sin(t), -6.5 * math.cos(t)) for t in [k * math.pi / 16 for k in range(32)]]
    c.poly(rotate_pts(core, i), fill=rgba((255, 244, 250)))
    return c.result()


def player_bullet_frame(i, _n):
    c = Canvas(46)
    # the same from both ends: frame i also shows the needle turned i + 180 degrees
    body = [(0, -19), (4, -7), (4, 7), (0, 19), (-4, 7), (-4, -7)]
    c.poly(rotate_pts(body, i), fill=rgba((70, 180, 240), 150), outline=rgba((20, 90, 150), 210), width=1.4)
    core = [(0, -14), (1.6, 0), (0, 14), (-1.6, 0)]
    c.poly(rotate_pts(core, i), fill=rgba((235, 252, 255), 235))
    img = c.result()
    return C.glow(img, 3, (110, 210, 255), 0.8)


def hitbox():
    c = Canvas(16)
    c.circle(0, 0, 7.2, fill=rgba((40, 20, 40), 150))
    c.circle(0, 0, 5.6, fill=rgba((230, 40, 70)))
    c.circle(0, 0, 3.4, fill=rgba((255, 255, 255)))
    return c.result()


# ---------------------------------------------------------------------------
# Bosses
# ---------------------------------------------------------------------------

def petal(length, width, base=0.0):
    pts = []
    for k in range(25):
        t = k / 24
        w = width * math.sin(math.pi * t) * (1 - 0.35 * t)
        pts.append((w, -base - length * t))
    for k in range(24, -1, -1):
        t = k / 24
        w = width * math.sin(math.pi * t) * (1 - 0.35 * t)
        pts.append((-w * 0.55, -base - length * t))
    return pts


def boss_1_frame(i, _n):
    s = 116 / 2
    c = Canvas(116)
    c.circle(0, 0, s * 0.93, outline=rgba((30, 120, 90), 120), width=1.5)
    for k in range(6):
        a = i + 60 * k
        c.poly(rotate_pts(petal(s * 0.8, s * 0.24, s * 0.08), a), fill=rgba((44, 168, 118)),
               outline=rgba((14, 66, 48)), width=2.4)
        c.poly(rotate_pts(petal(s * 0.5, s * 0.1, s * 0.16), a), fill=rgba((150, 230, 180)))
        c.circle(*rotate_pts([(0, -s * 0.86)], a + 30)[0], 3.4, fill=rgba((250, 200, 80)), outline=rgba((14, 66, 48)), width=1.2)
    c.circle(0, 0, s * 0.26, fill=rgba((235, 250, 240)), outline=rgba((14, 66, 48)), width=2.4)
    c.poly(rotate_pts([(0, -9), (7.8, 4.5), (-7.8, 4.5)], i), fill=rgba((44, 168, 118)))
    c.poly(rotate_pts([(0, 9), (7.8, -4.5), (-7.8, -4.5)], i), fill=rgba((44, 168, 118), 160))
    return soft_shadow(c.result(), 3, 0.45)


def boss_2_frame(i, _n):
    s = 130 / 2
    c = Canvas(130)
    for k in range(4):
        a = i + 90 * k
        arm = [(-10, -8), (-14, -30), (-4, -52), (14, -60), (6, -44), (10, -24), (10, -8)]
        c.poly(rotate_pts(arm, a), fill=rgba((122, 79, 208)), outline=rgba((40, 18, 84)), width=2.4)
        c.poly(rotate_pts([(-6, -14), (-8, -30), (0, -46), (4, -28), (4, -14)], a), fill=rgba((196, 168, 250)))
        c.circle(*rotate_pts([(30, -30)], a)[0], 5, fill=rgba((255, 214, 90)), outline=rgba((40, 18, 84)), width=1.5)
    sq = rotate_pts([(-17, -17), (17, -17), (17, 17), (-17, 17)], i + 45)
    c.poly(sq, fill=rgba((70, 40, 140)), outline=rgba((40, 18, 84)), width=2)
    c.circle(0, 0, 11, fill=rgba((246, 240, 255)), outline=rgba((40, 18, 84)), width=2)
    c.circle(0, 0, 4, fill=rgba((230, 60, 120)))
    return soft_shadow(c.result(), 3, 0.45)


def boss_3_frame(i, _n):
    s = 144 / 2
    c = Canvas(144)
    spikes = []
    for k in range(24):
        a = math.radians(15 * k + i)
        r = s * (0.9 if k % 4 == 0 else (0.72 if k % 2 == 0 else 0.62))
        spikes.append((r * math.sin(a), -r * math.cos(a)))
    c.poly(spikes, fill=rgba((232, 160, 32)), outline=rgba((92, 52, 6)), width=2.4)
    c.circle(0, 0, s * 0.5, fill=rgba((250, 214, 120)), outline=rgba((92, 52, 6)), width=2)
    for k in range(6):
        a = i + 60 * k + 30
        c.poly(rotate_pts([(0, -s * 0.46), (7, -s * 0.2), (0, -s * 0.12), (-7, -s * 0.2)], a),
               fill=rgba((200, 96, 20)), outline=rgba((92, 52, 6)), width=1.2)
    c.circle(0, 0, s * 0.14, fill=rgba((255, 250, 235)), outline=rgba((92, 52, 6)), width=2)
    return soft_shadow(c.result(), 3, 0.45)


def boss_4_frame(i, _n):
    s = 174 / 2
    c = Canvas(174)
    c.circle(0, 0, s * 0.92, outline=rgba((120, 20, 36), 150), width=2)
    star = []
    for k in range(16):
        a = math.radians(22.5 * k + i)
        r = s * (0.86 if k % 2 == 0 else 0.45)
        star.append((r * math.sin(a), -r * math.cos(a)))
    c.poly(star, fill=rgba((200, 40, 60)), outline=rgba((70, 8, 20)), width=2.6)
    inner = [(x * 0.62, y * 0.62) for x, y in rotate_pts(star, 22.5)]
    c.poly(inner, fill=rgba((120, 16, 36)), outline=rgba((70, 8, 20)), width=1.6)
    for k in range(8):
        a = i + 45 * k + 22.5
        c.circle(*rotate_pts([(0, -s * 0.68)], a)[0], 4.2, fill=rgba((255, 220, 200)), outline=rgba((70, 8, 20)), width=1.2)
    c.circle(0, 0, s * 0.2, fill=rgba((255, 240, 235)), outline=rgba((70, 8, 20)), width=2.4)
    c.circle(0, 0, s * 0.08, fill=rgba((200, 40, 60)))
    return soft_shadow(c.result(), 3.5, 0.45)


def boss_4_true_frame(i, _n):
    s = 264 / 2
    c = Canvas(264)
    gold, gold_dark, night = (236, 190, 70), (96, 64, 8), (40, 34, 92)
    c.circle(0, 0, s * 0.94, outline=rgba(gold, 180), width=2.4)
    c.circle(0, 0, s * 0.88, outline=rgba(night, 140), width=1.2)
    for k in range(6):
        a = i + 60 * k
        c.poly(rotate_pts([(0, -s * 0.9), (s * 0.16, -s * 0.5), (0, -s * 0.3), (-s * 0.16, -s * 0.5)], a),
               fill=rgba(night), outline=rgba(gold_dark), width=2.4)
        c.poly(rotate_pts([(0, -s * 0.8), (s * 0.07, -s * 0.52), (0, -s * 0.4), (-s * 0.07, -s * 0.52)], a),
               fill=rgba(gold))
        c.circle(*rotate_pts([(0, -s * 0.62)], a + 30)[0], 7, fill=rgba((120, 200, 255)), outline=rgba(night), width=2)
    hexa = [(s * 0.42 * math.sin(math.radians(60 * k + i + 30)), -s * 0.42 * math.cos(math.radians(60 * k + i + 30)))
            for k in range(6)]
    c.poly(hexa, fill=rgba((62, 52, 130)), outline=rgba(gold), width=2.4)
    for tri in (0, 60):
        pts = [(s * 0.34 * math.sin(math.radians(120 * k + i + tri)), -s * 0.34 * math.cos(math.radians(120 * k + i + tri)))
               for k in range(3)]
        c.poly(pts, outline=rgba(gold, 220), width=2)
    c.circle(0, 0, s * 0.14, fill=rgba((255, 246, 220)), outline=rgba(gold_dark), width=2.4)
    c.circle(0, 0, s * 0.06, fill=rgba((230, 60, 90)))
    return soft_shadow(c.result(), 4, 0.5)


# ---------------------------------------------------------------------------
# Effects
# ---------------------------------------------------------------------------

def ring(c, r, width, color, alpha):
    if r > 0 and alpha > 0:
        c.circle(0, 0, r, outline=rgba(color, int(alpha)), width=width)


def burst_frames(size, count, color, dark, seed, shards=6, star=False):
    rnd = random.Random(seed)
    dirs = [(rnd.uniform(0, 360), rnd.uniform(0.7, 1.0)) for _ in range(shards)]

    def frame(i, n):
        t = i / (n - 1)
        c = Canvas(size)
        half = size / 2
        e = C.ease_out(t)
        ring(c, 3 + e * (half - 4), max(0.8, 3.2 * (1 - t)), color, 255 * (1 - t) ** 1.2)
        if t < 0.25:
            c.circle(0, 0, half * 0.35 * (1 - t * 3), fill=rgba((255, 255, 255), int(255 * (1 - t * 4))))
        for ang, sp in dirs:
            d = e * (half - 5) * sp
            x, y = math.sin(math.radians(ang)) * d, -math.cos(math.radians(ang)) * d
            r = 2.6 * (1 - t) + 0.4
            if star:
                c.poly(rotate_pts([(0, -r * 1.8), (r * 0.6, 0), (0, r * 1.8), (-r * 0.6, 0)], ang),
                       fill=rgba(color, int(255 * (1 - t))))
                pts = rotate_pts([(0, -r * 1.8), (r * 0.6, 0), (0, r * 1.8), (-r * 0.6, 0)], ang)
                c.poly([(px + x, py + y) for px, py in pts], fill=rgba(dark, int(255 * (1 - t))))
            else:
                c.circle(x, y, r, fill=rgba(dark, int(255 * (1 - t))))
        return c.result()
    return frame


SMOKE_ALPHA = 84  # at most a third opaque: bullets stay readable through the smoke


def fireball_frames(size, palette, seed, smoke=(104, 100, 112)):
    """palette: (flash, hot, mid, rim), warm colours that no bullet wears.
    Everything stays inside 0.9 of the frame's half size, so no part is cut."""
    rnd = random.Random(seed)
    puffs = [(rnd.uniform(0, 360), rnd.uniform(0.2, 0.55), rnd.uniform(0.12, 0.2)) for _ in range(12)]
    flames = [(rnd.uniform(0, 360), rnd.uniform(0.05, 0.35), rnd.uniform(0.14, 0.24)) for _ in range(7)]
    debris = [(rnd.uniform(0, 360), rnd.uniform(0.6, 1.0), rnd.uniform(0, 360)) for _ in range(9)]
    flash, hot, mid, rim = palette

    def frame(i, n):
        t = i / (n - 1)
        e = C.ease_out(t)
        half = size / 2
        # smoke: a soft, thin haze that fades out before the end
        s = Canvas(size)
        for ang, dist, rad in puffs:
            d = half * dist * (0.3 + 0.7 * e)
            x, y = math.sin(math.radians(ang)) * d, -math.cos(math.radians(ang)) * d
            r = half * rad * (0.5 + 0.9 * e)
            col = mix(mid, smoke, C.clamp01(t * 2.5))
            a = int(255 * (1 - C.clamp01((t - 0.2) / 0.6)) * C.clamp01(t * 8))
            s.circle(x, y, r, fill=rgba(col, a))
        haze = s.result().filter(ImageFilter.GaussianBlur(size / 90))
        alpha = haze.split()[3].point(lambda v: v * SMOKE_ALPHA // 255)
        haze.putalpha(alpha)
        # fire: bright puffs that shrink, and the first flash
        f = Canvas(size)
        for ang, dist, rad in flames:
            d = half * dist * (0.4 + 0.6 * e)
            x, y = math.sin(math.radians(ang)) * d, -math.cos(math.radians(ang)) * d
            r = half * rad * (1.2 - t) * (0.6 + 0.6 * C.ease_out(min(1, t * 5)))
            if r > 0.5 and t < 0.6:
                f.circle(x, y, r, fill=rgba(mix(hot, mid, t / 0.6), int(255 * (1 - t / 0.6))))
        if t < 0.2:
            f.circle(0, 0, half * 0.45 * (1 - t / 0.2) + 2, fill=rgba(flash, int(255 * (1 - t / 0.2))))
        ring(f, half * (0.2 + 0.65 * e), max(1.0, 5 * (1 - t)), rim, 230 * (1 - t) ** 1.5)
        for ang, sp, spin in debris:
            d = half * 0.8 * sp * e
            x, y = math.sin(math.radians(ang)) * d, -math.cos(math.radians(ang)) * d
            r = half * 0.05 * (1 - t) + 0.5
            pts = rotate_pts([(0, -r * 2), (r, 0), (0, r * 2), (-r, 0)], spin + 400 * t)
            f.poly([(px + x, py + y) for px, py in pts], fill=rgba(rim, int(255 * (1 - t) ** 1.5)))
        fire = f.result()
        return Image.alpha_composite(haze, C.glow(fire, size / 40, hot, 0.6 * (1 - t)))
    return frame


def player_explosion_frames(size, seed):
    rnd = random.Random(seed)
    shards = [(rnd.uniform(0, 360), rnd.uniform(0.5, 1.0), rnd.uniform(0, 360)) for _ in range(16)]

    def frame(i, n):
        t = i / (n - 1)
        e = C.ease_out(t)
        half = size / 2
        c = Canvas(size)
        ring(c, half * (0.1 + 0.85 * e), max(1.0, 6 * (1 - t)), C.TEAL, 255 * (1 - t) ** 1.3)
        ring(c, half * (0.05 + 0.6 * e), max(1.0, 3 * (1 - t)), (255, 140, 66), 220 * (1 - t) ** 2)
        if t < 0.3:
            c.circle(0, 0, half * 0.35 * (1 - t / 0.3) + 2, fill=rgba((255, 255, 255), int(255 * (1 - t / 0.3))))
        for ang, sp, spin in shards:
            d = half * 0.9 * sp * e
            x, y = math.sin(math.radians(ang)) * d, -math.cos(math.radians(ang)) * d
            r = half * 0.05 * (1 - t) + 0.6
            pts = rotate_pts([(0, -r * 2.4), (r, 0), (0, r * 2.4), (-r, 0)], spin + 300 * t)
            c.poly([(px + x, py + y) for px, py in pts], fill=rgba((120, 222, 232), int(255 * (1 - t))),
                   outline=rgba(C.TEAL_DARK, int(255 * (1 - t))), width=1)
        return c.result()
    return frame


def boss_appearance_frame(i, n):
    t = i / (n - 1)
    c = Canvas(120)
    fade = min(1.0, t * 6) * (1 - C.clamp01((t - 0.8) / 0.2))
    spin = 540 * t
    scale = 0.6 + 0.4 * math.sin(math.pi * t)
    for k, (r, col) in enumerate([(34, (150, 90, 230)), (22, (236, 120, 200))]):
        pts = rotate_pts([(0, -r * scale * 1.6), (r * 0.22, -r * 0.22), (r * scale * 1.6, 0), (r * 0.22, r * 0.22),
                          (0, r * scale * 1.6), (-r * 0.22, r * 0.22), (-r * scale * 1.6, 0), (-r * 0.22, -r * 0.22)],
                         spin * (1 if k == 0 else -1.5) + 45 * k)
        c.poly(pts, fill=rgba(col, int(220 * fade)))
    ring(c, 40 * scale, 2, (90, 40, 160), 200 * fade)
    c.circle(0, 0, 7 * scale, fill=rgba((255, 255, 255), int(255 * fade)))
    return C.glow(c.result(), 5, (170, 110, 255), 0.9 * fade + 0.01)


# ---------------------------------------------------------------------------
# Sparks
# ---------------------------------------------------------------------------

SPARK = {
    1: ((255, 140, 40), (120, 50, 0)),     # orange diamond
    2: ((40, 190, 230), (10, 70, 100)),    # cyan star
    3: ((230, 60, 150), (90, 10, 60)),     # magenta dot
    4: ((90, 92, 110), (30, 30, 40)),      # grey shard
}


def spark_frame(variant):
    fill, rim = SPARK[variant]

    def frame(i, n):
        t = i / max(1, n - 1)
        c = Canvas(18)
        s = 7.5 * (1 - 0.8 * t)
        a = int(255 * (1 - t ** 2))
        rot = 720 * t * (1 if variant % 2 else -1)
        if variant == 1:
            pts = rotate_pts([(0, -s), (s * 0.55, 0), (0, s), (-s * 0.55, 0)], rot)
        elif variant == 2:
            pts = rotate_pts([(0, -s), (s * 0.25, -s * 0.25), (s, 0), (s * 0.25, s * 0.25),
                              (0, s), (-s * 0.25, s * 0.25), (-s, 0), (-s * 0.25, -s * 0.25)], rot)
        elif variant == 3:
            c.circle(0, 0, s * 0.7, fill=rgba(fill, a), outline=rgba(rim, a), width=1.2)
            c.circle(0, 0, s * 0.3, fill=rgba((255, 240, 250), a))
            return c.result()
        else:
            pts = rotate_pts([(-s * 0.7, -s * 0.5), (s * 0.8, -s * 0.2), (s * 0.3, s * 0.7)], rot)
        c.poly(pts, fill=rgba(fill, a), outline=rgba(rim, a), width=1.2)
        return c.result()
    return frame


# ---------------------------------------------------------------------------
# The player's life displays: pips on a ring around the ship
# ---------------------------------------------------------------------------

PIP = (34, 170, 190)
PIP_RIM = (12, 60, 78)


def pip(c, x, y, r, alpha, fill=PIP, rim=PIP_RIM, spin=0):
    pts = rotate_pts([(0, -r * 1.35), (r, 0), (0, r * 1.35), (-r, 0)], spin)
    c.poly([(px + x, py + y) for px, py in pts], fill=rgba(fill, int(alpha)), outline=rgba(rim, int(alpha)), width=1.4)


def pip_positions(n, radius, turn=0.0):
    return [(radius * math.sin(math.radians(360 * k / n + turn)), -radius * math.cos(math.radians(360 * k / n + turn)))
            for k in range(n)]


# The life displays play each of their frames once, 60 to the second: every frame is a picture of
# its own. The pips turn on their ring from the first frame to the last (LIFE_TURN degrees in a
# display), so that no two frames are alike also where the rest stands still; only the last frame
# of each shows nothing (the display is over).
LIFE_TURN = 30


def life_frames(size, lives):
    def frame(i, n):
        t = (i + 1) / n
        c = Canvas(size)
        radius = size / 2 - 11
        appear = C.ease_out(C.clamp01(t / 0.2))
        fade = 1 - C.clamp01((t - 0.7) / 0.3)
        a = 255 * appear * fade
        ring(c, radius, 1.6, PIP_RIM, 110 * appear * fade)
        for x, y in pip_positions(lives, radius * (0.8 + 0.2 * appear), LIFE_TURN * t):
            pip(c, x, y, 4.5 * (0.5 + 0.5 * appear), a, spin=LIFE_TURN * t)
        return c.result()
    return frame


def lost_frames(size, before):
    def frame(i, n):
        t = i / (n - 1)
        c = Canvas(size)
        radius = size / 2 - 11
        fade = 1 - C.clamp01((t - 0.55) / 0.45)
        ring(c, radius, 1.6, (150, 30, 50), 130 * fade)
        pos = pip_positions(before, radius, LIFE_TURN * t)
        for k, (x, y) in enumerate(pos):
            if k == before - 1:
                # the lost life flashes red, then shatters outwards
                if t < 0.35:
                    blink = 0.5 + 0.5 * math.cos(t * 40)
                    pip(c, x, y, 4.5, 255, fill=mix((230, 40, 70), (255, 255, 255), blink * 0.5), rim=(90, 10, 30))
                else:
                    u = (t - 0.35) / 0.65
                    for s in range(4):
                        ang = 90 * s + 45
                        d = 14 * C.ease_out(u)
                        fx = x + math.sin(math.radians(ang)) * d
                        fy = y - math.cos(math.radians(ang)) * d
                        pip(c, fx, fy, 2.4 * (1 - u) + 0.3, 255 * (1 - u), fill=(230, 40, 70), rim=(90, 10, 30),
                            spin=ang + 200 * u)
            else:
                pip(c, x, y, 4.5, 255 * fade)
        return c.result()
    return frame


def extend_frames(size, after):
    def frame(i, n):
        t = i / (n - 1)
        c = Canvas(size)
        target = size / 4 - 11          # the ring of the life display, half this frame
        e = C.ease_out(C.clamp01(t / 0.55))
        radius = size / 2 - 6 - (size / 2 - 6 - target) * e
        fade = 1 - C.clamp01((t - 0.75) / 0.25)
        ring(c, radius, 3 * (1 - e) + 1.4, (255, 170, 60), 230 * fade)
        ring(c, radius * 0.92, 1.2, PIP_RIM, 120 * fade * e)
        for k, (x, y) in enumerate(pip_positions(after, radius, LIFE_TURN * t)):
            if k == after - 1:
                glow_a = 255 * fade
                pip(c, x, y, 4.5 + 3 * (1 - e), glow_a, fill=(255, 196, 70), rim=(120, 60, 0), spin=360 * (1 - e))
            else:
                pip(c, x, y, 4.5, 255 * fade * e)
        return c.result()
    return frame


def life_display_sheets():
    """(asset id, frame function) of the fifteen life displays, in the order they are drawn."""
    sheets = []
    for lives in range(1, 6):
        size = C.M.LIFE_FRAME[lives]
        sheets += [("assets/images/player_life_%d.png" % lives, life_frames(size, lives)),
                   ("assets/images/player_lost_%d_%d.png" % (lives, lives - 1), lost_frames(size, lives)),
                   ("assets/images/player_extend_%d_%d.png" % (lives - 1, lives), extend_frames(2 * size, lives))]
    return sheets


def main():
    C.save_sheet("assets/images/player.png", player_frame)
    C.save_sheet("assets/images/enemy.png", enemy_frame)
    C.save_sheet("assets/images/enemy_bullet.png", enemy_bullet_frame)
    C.save_sheet("assets/images/player_bullet.png", player_bullet_frame)
    C.save(hitbox(), "assets/images/player_hitbox.png")
    C.save_sheet("assets/images/boss_1.png", boss_1_frame)
    C.save_sheet("assets/images/boss_2.png", boss_2_frame)
    C.save_sheet("assets/images/boss_3.png", boss_3_frame)
    C.save_sheet("assets/images/boss_4.png", boss_4_frame)
    C.save_sheet("assets/images/boss_4_true.png", boss_4_true_frame)
    C.save_sheet("assets/images/boss_appearance.png", boss_appearance_frame)
    C.save_sheet("assets/images/bullet_explosion_1.png", burst_frames(34, 24, (226, 40, 120), (70, 8, 60), SEED + 1))
    C.save_sheet("assets/images/bullet_explosion_2.png", burst_frames(50, 24, (130, 80, 220), (40, 18, 84), SEED + 2, 8, True))
    C.save_sheet("assets/images/bullet_explosion_3.png", burst_frames(50, 24, (30, 170, 210), (10, 70, 100), SEED + 3, 7, True))
    C.save_sheet("assets/images/actor_explosion_1.png",
                 fireball_frames(132, ((255, 255, 240), (255, 210, 80), (240, 120, 40), (170, 60, 20)), SEED + 4))
    C.save_sheet("assets/images/actor_explosion_2.png",
                 fireball_frames(180, ((255, 252, 235), (255, 226, 120), (232, 150, 30), (140, 80, 16)), SEED + 5))
    C.save_sheet("assets/images/actor_explosion_3.png",
                 fireball_frames(180, ((255, 250, 240), (255, 190, 110), (226, 96, 36), (120, 40, 14)), SEED + 6))
    C.save_sheet("assets/images/player_explosion_even.png", player_explosion_frames(200, SEED + 7))
    C.save_sheet("assets/images/player_explosion_odd.png", player_explosion_frames(290, SEED + 8))
    for n in (15, 30, 60, 90, 120):
        for v in range(1, 5):
            C.save_sheet("assets/images/particles/particle_%df_%d.png" % (n, v), spark_frame(v))
    for asset_id, frame_fn in life_display_sheets():
        C.save_sheet(asset_id, frame_fn)


if __name__ == "__main__":
    main()
