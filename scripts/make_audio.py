#!/usr/bin/env python3
"""Synthesises the game's bundled sound clips into content/audio/ (16-bit mono WAV).

    scripts/make_audio.py            writes motor_loop.wav, batida.wav, buzina.wav, compra.wav, queda.wav,
                                     motor_revup.wav, motor_corte.wav, motor_fechamento.wav, explosao.wav

Nothing is downloaded: every clip is made from sine waves and seeded noise, so that
running the script again gives the same bytes.
"""
import math
import os
import random
import struct
import wave

RATE = 44100
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "audio")


def write(name, samples):
    path = os.path.normpath(os.path.join(OUT, name))
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.89 / peak
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * scale * 32767))) for s in samples))
    print(f"{path}: {len(samples) / RATE:.3f} s")


def engine_loop(seconds=1.0, base=55.0):
    # A four-stroke idle: a low fundamental, its harmonics and a firing pulse. Every
    # frequency makes whole cycles in the clip, so that it loops without a click.
    n = int(RATE * seconds)
    cycles = round(base * seconds)
    f = cycles / seconds
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for k, a in ((1, 1.0), (2, 0.6), (3, 0.35), (4, 0.25), (6, 0.12)):
            s += a * math.sin(2 * math.pi * f * k * t)
        pulse = math.sin(math.pi * f * t) ** 8  # one firing per two turns
        out.append(s * (0.55 + 0.45 * pulse))
    return out


def crash(seconds=1.2):
    rnd = random.Random(7)
    n = int(RATE * seconds)
    out, low = [], 0.0
    for i in range(n):
        t = i / RATE
        noise = rnd.uniform(-1, 1)
        low += (noise - low) * 0.08  # a dull thud under the noise
        env = math.exp(-t * 4.0)
        metal = math.sin(2 * math.pi * 1830 * t) * math.exp(-t * 9) * 0.3
        out.append((0.6 * noise * math.exp(-t * 7) + 1.6 * low + metal) * env)
    return out


def fall(seconds=1.2):
    # The rider thrown onto the asphalt: a body's thump, the skid of cloth and plastic
    # along the road fading out, and two small knocks of the helmet as it rolls.
    rnd = random.Random(11)
    n = int(RATE * seconds)
    out, low, band, prev = [], 0.0, 0.0, 0.0
    for i in range(n):
        t = i / RATE
        noise = rnd.uniform(-1, 1)
        low += (noise - low) * 0.03
        band += (noise - band) * 0.35  # a rough scrape: noise without its top
        scrape = band - prev * 0.9
        prev = band
        thump = (math.sin(2 * math.pi * 68 * t) * 1.2 + low * 2.5) * math.exp(-t * 14)
        skid = scrape * min(1.0, t / 0.06) * math.exp(-t * 2.6) * (0.7 + 0.3 * math.sin(2 * math.pi * 9 * t))
        knocks = 0.0
        for at, f in ((0.34, 610.0), (0.58, 540.0)):
            if t >= at:
                knocks += math.sin(2 * math.pi * f * (t - at)) * math.exp(-(t - at) * 30) * 0.5
        out.append(thump + 0.5 * skid + knocks)
    return out


def horn(seconds=0.8):
    # Two reeds a minor third apart, slightly square, with a soft attack and release.
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.02) * min(1.0, (seconds - t) / 0.05)
        s = 0.0
        for f in (392.0, 466.2):
            x = math.sin(2 * math.pi * f * t)
            s += math.copysign(abs(x) ** 0.6, x)
        out.append(s * env)
    return out


def rev_up(seconds=0.8, low=55.0, high=160.0):
    # The engine loop's voice swept up from idle to the limiter, louder as it climbs.
    n = int(RATE * seconds)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = low + (high - low) * (t / seconds) ** 0.7
        phase += 2 * math.pi * f / RATE
        s = sum(a * math.sin(k * phase) for k, a in ((1, 1.0), (2, 0.6), (3, 0.35), (4, 0.25)))
        out.append(s * (0.5 + 0.5 * t / seconds) * min(1.0, t / 0.02))
    return out


def limiter(seconds=0.5, f=160.0, cuts=12):
    # Held at the limiter: the top note chopped by the ignition cut, whole cycles so it loops.
    n = int(RATE * seconds)
    f = round(f * seconds) / seconds
    out = []
    for i in range(n):
        t = i / RATE
        s = sum(a * math.sin(2 * math.pi * f * k * t) for k, a in ((1, 1.0), (2, 0.5), (3, 0.3)))
        gate = 0.35 if (t * cuts / seconds) % 1.0 > 0.7 else 1.0
        out.append(s * gate)
    return out


def closing(seconds=0.6, high=160.0, low=55.0):
    # Throttle shut: the note falls back to idle and fades.
    n = int(RATE * seconds)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = high + (low - high) * (t / seconds) ** 0.5
        phase += 2 * math.pi * f / RATE
        s = sum(a * math.sin(k * phase) for k, a in ((1, 1.0), (2, 0.5), (3, 0.25)))
        out.append(s * math.exp(-t * 3.0))
    return out


def explosion(seconds=2.0):
    rnd = random.Random(11)
    n = int(RATE * seconds)
    out, low, lower = [], 0.0, 0.0
    for i in range(n):
        t = i / RATE
        noise = rnd.uniform(-1, 1)
        low += (noise - low) * 0.05
        lower += (low - lower) * 0.02  # the boom under the blast
        out.append((0.5 * noise * math.exp(-t * 5) + 2.0 * low * math.exp(-t * 2) + 4.0 * lower) * min(1.0, t / 0.003))
    return out


def coin(seconds=0.6):
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        f = 988.0 if t < 0.08 else 1319.0
        start = 0.0 if t < 0.08 else 0.08
        out.append(math.sin(2 * math.pi * f * t) * math.exp(-(t - start) * 7) * min(1.0, t / 0.004))
    return out


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write("motor_loop.wav", engine_loop())
    write("batida.wav", crash())
    write("buzina.wav", horn())
    write("compra.wav", coin())
    write("queda.wav", fall())
    write("motor_revup.wav", rev_up())
    write("motor_corte.wav", limiter())
    write("motor_fechamento.wav", closing())
    write("explosao.wav", explosion())
