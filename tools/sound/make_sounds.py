#!/usr/bin/env python3
"""Writes the game's small sound clips into assets/Sound/ as 16-bit mono WAV.

Run from anywhere: python3 tools/sound/make_sounds.py
"""
import math
import os
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Sound")


def tone(freq, secs, vol=0.5, decay=6.0, shape="sine"):
    n = int(RATE * secs)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-decay * t) * min(1.0, i / (0.004 * RATE))
        if shape == "square":
            v = 1.0 if math.sin(2 * math.pi * freq * t) >= 0 else -1.0
            v *= 0.4
        else:
            v = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
        out.append(vol * env * v)
    return out


def glide(f0, f1, secs, vol=0.5, decay=4.0):
    n = int(RATE * secs)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = f0 + (f1 - f0) * (i / n)
        phase += 2 * math.pi * f / RATE
        env = math.exp(-decay * t) * min(1.0, i / (0.004 * RATE))
        out.append(vol * env * math.sin(phase))
    return out


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def mix(a, b):
    n = max(len(a), len(b))
    return [(a[i] if i < len(a) else 0) + (b[i] if i < len(b) else 0) for i in range(n)]


def write(name, samples):
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))
    print(path)


def music_loop():
    # Two bars of a soft arpeggio over a bass note; the loop point falls on a bar line.
    beat = 0.25
    notes = [523.25, 659.25, 783.99, 659.25, 587.33, 698.46, 880.0, 698.46,
             523.25, 659.25, 783.99, 1046.5, 493.88, 587.33, 783.99, 587.33]
    bass = [130.81, 146.83, 130.81, 123.47]
    mel = seq(*[tone(f, beat, 0.18, 5.0) for f in notes])
    low = seq(*[tone(f, beat * 4, 0.22, 1.2) for f in bass])
    return mix(mel, low)


write("LevelCompleted", seq(tone(523.25, 0.12), tone(659.25, 0.12), tone(783.99, 0.12), tone(1046.5, 0.5, decay=3)))
write("LevelFailed", seq(glide(440, 220, 0.5, 0.5, 2.5), tone(196, 0.3, 0.4, 5, "square")))
write("DropInCup", tone(880, 0.18, 0.5, 18))
write("GetKey", seq(tone(1318.5, 0.08, 0.4, 10), tone(1760, 0.25, 0.4, 8)))
write("Music", music_loop())
