"""Loudness of the sound and music files as a player hears them.

Integrated loudness follows ITU-R BS.1770: K-weighting (a high shelf and a
high-pass), mean square over 400 ms blocks with 75 % overlap, an absolute gate
at -70 LUFS and a relative gate 10 LU under the gated mean. The mix model
(`mix_table`) adds what the data files say about playback: each sound id's
volume, its number of voices and how often it may restart.

Needs NumPy; music files are decoded with Debian's oggdec (vorbis-tools).
"""

import math
import os
import subprocess
import tempfile
import wave

import numpy as np

FPS = 60  # game frames per second: restartable_frame_count counts these
STREAM_SECONDS = 3.0


def _biquad(b, a, n):
    """The first n samples of the impulse response of a biquad (a[0] == 1)."""
    h = np.zeros(n)
    x1 = x2 = y1 = y2 = 0.0
    x = 1.0
    for i in range(n):
        y = b[0] * x + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2
        h[i] = y
        x2, x1, y2, y1 = x1, x, y1, y
        x = 0.0
        if i > 64 and abs(y) < 1e-12 and abs(y1) < 1e-12:
            break
    return h


def _k_weighting_response(rate):
    """Impulse response of the K-weighting filter at `rate` (bilinear designs of
    the two stages, which give the reference coefficients at 48 kHz)."""
    # stage 1: high shelf, +4 dB above about 1.7 kHz
    f0, gain_db, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (gain_db / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    b1 = [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0]
    a1 = [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    # stage 2: high-pass at about 38 Hz
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    b2 = [1.0, -2.0, 1.0]
    a2 = [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    n = rate  # one second: both stages have decayed far below 16-bit resolution
    h = np.convolve(_biquad(b1, a1, n), _biquad(b2, a2, n))[:n]
    return h


_responses = {}


def k_weight(x, rate):
    """x: samples x channels."""
    if rate not in _responses:
        _responses[rate] = _k_weighting_response(rate)
    h = _responses[rate]
    n = x.shape[0] + len(h) - 1
    m = 1 << int(math.ceil(math.log2(n)))
    hf = np.fft.rfft(h, m)
    return np.fft.irfft(np.fft.rfft(x, m, axis=0) * hf[:, None], m, axis=0)[:x.shape[0]]


def block_loudness(x, rate):
    """Loudness of every 400 ms block (100 ms apart); a shorter signal is padded
    with silence to one block."""
    block, hop = int(round(0.4 * rate)), int(round(0.1 * rate))
    if x.shape[0] < block:
        x = np.concatenate([x, np.zeros((block - x.shape[0], x.shape[1]))])
    power = k_weight(x, rate) ** 2
    cum = np.concatenate([np.zeros((1, x.shape[1])), np.cumsum(power, axis=0)])
    starts = np.arange(0, x.shape[0] - block + 1, hop)
    z = (cum[starts + block] - cum[starts]) / block
    with np.errstate(divide="ignore"):
        return -0.691 + 10 * np.log10(np.sum(z, axis=1))


def integrated(x, rate):
    l = block_loudness(x, rate)
    l = l[l > -70]
    if len(l) == 0:
        return -math.inf
    gate = 10 * np.log10(np.mean(10 ** (l / 10))) - 10
    l = l[l > gate]
    return float(10 * np.log10(np.mean(10 ** (l / 10))))


def momentary_max(x, rate):
    return float(np.max(block_loudness(x, rate)))


def read_wav(path):
    """(samples x channels as floats in [-1, 1], rate) of a 16-bit PCM WAV."""
    with wave.open(path, "rb") as w:
        rate, channels = w.getframerate(), w.getnchannels()
        data = np.frombuffer(w.readframes(w.getnframes()), "<i2").astype(float) / 32768
    return data.reshape(-1, channels), rate


def read_ogg(path):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "decoded.wav")
        subprocess.run(["oggdec", "-Q", "-o", out, path], check=True)
        return read_wav(out)


def stream(files, restart_frames, rate):
    """STREAM_SECONDS of the fastest allowed play: a start every restart_frames
    frames, taking the files' voices in turn; a voice that is started again while
    still playing restarts (cutting its old sound)."""
    n = int(STREAM_SECONDS * rate)
    out = np.zeros((n, files[0].shape[1]))
    step = restart_frames / FPS
    starts = np.arange(0, STREAM_SECONDS, step)
    for k, t0 in enumerate(starts):
        f = files[k % len(files)]
        i = int(round(t0 * rate))
        # the same voice starts again after len(files) steps and cuts its sound there
        length = min(f.shape[0], int(round(step * len(files) * rate)), n - i)
        out[i:i + length] += f[:length]
    return out


def mix_table(root, manifest):
    """Rows (sound or music id, file(s), volume, loudness of one play or of the
    track, loudness of the fastest stream) in LUFS after the data-file volume."""
    rows = []
    for _cat, entries in manifest.SOUND_CATEGORIES:
        for sound_id, file_name, alts, restart, volume, *_ in entries:
            names = [f for f in [file_name] + (alts or []) if f not in manifest.SOUNDS_WITHOUT_FILE]
            if not names:
                continue
            decoded = [read_wav(os.path.join(root, "assets/sounds/%s.wav" % f)) for f in names]
            rate = decoded[0][1]
            files = [d[0] for d in decoded]
            gain = 20 * math.log10(volume)
            once = max(momentary_max(f, rate) for f in files) + gain
            fastest = integrated(stream(files, restart, rate), rate) + gain
            rows.append((sound_id, names, volume, once, fastest))
    for music_id, file_name, volume, shipped in manifest.MUSIC:
        if shipped:
            x, rate = read_ogg(os.path.join(root, "assets/music/%s.ogg" % file_name))
            level = integrated(x, rate) + 20 * math.log10(volume)
            rows.append((music_id, [file_name], volume, level, level))
    return rows


def print_table(rows):
    print("%-30s %-22s %6s %9s %9s" % ("id", "file", "volume", "once", "stream"))
    for sound_id, names, volume, once, fastest in rows:
        label = names[0] + (" +%d" % (len(names) - 1) if len(names) > 1 else "")
        print("%-30s %-22s %6.2f %9.1f %9.1f" % (sound_id, label, volume, once, fastest))


if __name__ == "__main__":
    import sys
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    import manifest as M
    print_table(mix_table(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", ".."), M))
