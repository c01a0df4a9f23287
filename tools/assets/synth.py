"""Small synthesis kit shared by the sound and music generators: oscillators,
envelopes, filters, and WAV and Ogg Vorbis output."""

import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100


def t_axis(seconds, rate=RATE):
    return np.arange(int(round(seconds * rate))) / rate


def sine(freq, seconds, rate=RATE, phase=0.0):
    """Sine with a constant or per-sample frequency (array)."""
    n = int(round(seconds * rate))
    f = np.broadcast_to(np.asarray(freq, float), (n,))
    return np.sin(2 * np.pi * np.cumsum(f) / rate + phase)


def saw(freq, seconds, rate=RATE):
    n = int(round(seconds * rate))
    f = np.broadcast_to(np.asarray(freq, float), (n,))
    ph = np.cumsum(f) / rate
    return 2 * (ph - np.floor(ph + 0.5))


def square(freq, seconds, rate=RATE, duty=0.5):
    n = int(round(seconds * rate))
    f = np.broadcast_to(np.asarray(freq, float), (n,))
    ph = np.cumsum(f) / rate
    return np.where((ph % 1.0) < duty, 1.0, -1.0)


def triangle(freq, seconds, rate=RATE):
    return 2 * np.abs(saw(freq, seconds, rate)) - 1


def noise(seconds, rng, rate=RATE):
    return rng.uniform(-1, 1, int(round(seconds * rate)))


def exp_decay(seconds, tau, rate=RATE):
    return np.exp(-t_axis(seconds, rate) / tau)


def adsr(n, rate, a, d, s, r, hold=None):
    """Attack, decay, sustain level, release (seconds); the note holds until n - release."""
    env = np.zeros(n)
    na, nd, nr = int(a * rate), int(d * rate), int(r * rate)
    nh = max(0, n - na - nd - nr) if hold is None else int(hold * rate)
    i = 0
    seg = [(na, np.linspace(0, 1, na, endpoint=False)),
           (nd, np.linspace(1, s, nd, endpoint=False)),
           (nh, np.full(nh, s)),
           (nr, np.linspace(s, 0, nr))]
    for length, values in seg:
        length = min(length, n - i)
        if length <= 0:
            continue
        env[i:i + length] = values[:length]
        i += length
    return env


def _spectral(x, gain_fn, rate, pad=True):
    n = len(x)
    m = 1 << int(np.ceil(np.log2(2 * n if pad else n)))
    spectrum = np.fft.rfft(x, m)
    f = np.fft.rfftfreq(m, 1 / rate)
    return np.fft.irfft(spectrum * gain_fn(f), m)[:n]


def lowpass(x, cutoff, rate=RATE, order=2):
    """Zero-phase low-pass with a Butterworth-like magnitude (whole buffer at once)."""
    return _spectral(x, lambda f: 1 / np.sqrt(1 + (f / cutoff) ** (2 * order)), rate)


def highpass(x, cutoff, rate=RATE, order=2):
    return _spectral(x, lambda f: 1 / np.sqrt(1 + (cutoff / np.maximum(f, 1e-9)) ** (2 * order)), rate)


def bandpass(x, lo, hi, rate=RATE, order=2):
    return _spectral(x, lambda f: 1 / np.sqrt(1 + (f / hi) ** (2 * order)) /
                     np.sqrt(1 + (lo / np.maximum(f, 1e-9)) ** (2 * order)), rate)


def circular_lowpass(x, cutoff, rate=RATE, order=2):
    """Low-pass of a loop: wraps around, so the loop stays seamless."""
    return _spectral(x, lambda f: 1 / np.sqrt(1 + (f / cutoff) ** (2 * order)), rate, pad=False) \
        if (len(x) & (len(x) - 1)) == 0 else np.fft.irfft(
            np.fft.rfft(x) / np.sqrt(1 + (np.fft.rfftfreq(len(x), 1 / rate) / cutoff) ** (2 * order)), len(x))


def normalize(x, peak_db=-1.0):
    m = np.max(np.abs(x))
    return x if m == 0 else x / m * 10 ** (peak_db / 20)


def fade_edges(x, rate=RATE, fade_in=0.002, fade_out=0.01):
    x = x.copy()
    a, b = int(fade_in * rate), int(fade_out * rate)
    if a:
        x[:a] *= np.linspace(0, 1, a)
    if b:
        x[-b:] *= np.linspace(1, 0, b)
    return x


def loop_crossfade(x, loop_len, fade):
    """x holds loop_len + fade samples; folds the tail over the head so the loop is seamless."""
    out = x[:loop_len].copy()
    w = np.linspace(0, 1, fade)
    out[:fade] = out[:fade] * w + x[loop_len:loop_len + fade] * (1 - w)
    return out


def to_int16(x):
    return (np.clip(x, -1, 1) * 32767).round().astype("<i2")


def write_wav(path, x, rate=RATE):
    """Mono (1-D) or stereo (n x 2) float samples to a 16-bit PCM WAV."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = to_int16(x)
    channels = 1 if data.ndim == 1 else data.shape[1]
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def write_ogg(path, x, rate=RATE, quality=2, serial=1):
    """Encodes with Debian's oggenc; a fixed serial number keeps the bytes reproducible."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, x, rate)
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", str(serial), "-o", path, wav], check=True)


def _running_max(x, width):
    """Maximum of x over a centred window of at least `width` samples."""
    out = x.copy()
    k = 1
    while k < width:
        shifted = np.empty_like(out)
        shifted[:-k], shifted[-k:] = out[k:], out[-1]
        out = np.maximum(out, shifted)
        k *= 2
    half = k // 2
    return np.concatenate([np.full(half, out[0]), out])[:len(x)] if half else out


def limit(x, ceiling, rate=RATE, attack=0.002):
    """A look-ahead peak limiter: the gain falls smoothly ahead of every peak that
    would pass `ceiling` and rises again after it; mono or n x channels."""
    level = np.abs(x) if x.ndim == 1 else np.max(np.abs(x), axis=1)
    width = max(2, int(attack * rate))
    need = np.minimum(1.0, ceiling / np.maximum(_running_max(level, 2 * width), 1e-9))
    need = -_running_max(-need, 2 * width)
    box = np.ones(width) / width
    gain = np.convolve(need, box, mode="same")
    gain = gain if x.ndim == 1 else gain[:, None]
    return np.clip(x * gain, -ceiling, ceiling)
