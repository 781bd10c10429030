#!/usr/bin/env python3
"""Writes the game's sounds into assets/Sound/ as mono Ogg Vorbis.

Everything is synthesised here from a fixed seed, so running it again gives the
same samples; the encoder is oggenc (Debian package vorbis-tools), given a fixed
stream serial so the files come out the same too.

Run from anywhere: python3 tools/sound/make_sounds.py [--wav DIR]
  --wav DIR  also keeps the raw 16-bit WAV renderings in DIR (for listening).
"""
import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Sound")
TAU = 2 * math.pi


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


# ---------------------------------------------------------------- building blocks

def env_ad(i, n, attack, decay):
    """A short fade-in (no click), exponential decay, and a fade-out over the
    last 10 ms so every note ends on silence."""
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    tail = min(1.0, (n - i) / (0.010 * RATE))
    return a * math.exp(-decay * t) * tail


def bell(freq, secs, vol=0.5, decay=5.0, partials=((1, 1.0), (2.0, 0.25), (3.0, 0.08)), attack=0.004):
    """Struck tone: a few partials, the higher ones dying faster."""
    n = int(RATE * secs)
    out = [0.0] * n
    for ratio, amp in partials:
        f = freq * ratio
        if f >= RATE / 2:
            continue
        d = decay * (1 + 0.6 * (ratio - 1))
        w = TAU * f / RATE
        for i in range(n):
            out[i] += amp * math.sin(w * i) * env_ad(i, n, attack, d)
    return [vol * s for s in out]


def glide(f0, f1, secs, vol=0.5, decay=4.0, attack=0.004, curve=1.0):
    n = int(RATE * secs)
    out, phase = [], 0.0
    for i in range(n):
        x = (i / n) ** curve
        f = f0 + (f1 - f0) * x
        phase += TAU * f / RATE
        out.append(vol * env_ad(i, n, attack, decay) * (math.sin(phase) + 0.15 * math.sin(2 * phase)))
    return out


def noise_burst(secs, vol, decay, smooth, rng):
    """Noise through a one-pole low-pass (smooth 0..1: more is darker)."""
    n = int(RATE * secs)
    out, y = [], 0.0
    for i in range(n):
        y = smooth * y + (1 - smooth) * rng.uniform(-1, 1)
        out.append(vol * y * env_ad(i, n, 0.0005, decay))
    return out


def place(buf, samples, at, wrap=False):
    """Adds samples into buf from index at; with wrap the buffer is a circle."""
    n = len(buf)
    for i, s in enumerate(samples):
        j = at + i
        if wrap:
            j %= n
        elif j >= n:
            buf.extend([0.0] * (j - n + 1))
            n = len(buf)
        buf[j] += s
    return buf


def seq(*parts, gap=0):
    out = []
    for p in parts:
        out.extend(p)
        out.extend([0.0] * gap)
    return out


def mix(*tracks):
    out = []
    for t in tracks:
        place(out, t, 0)
    return out


def normalise(samples, peak):
    m = max(abs(s) for s in samples) or 1.0
    return [s * peak / m for s in samples]


# ---------------------------------------------------------------- the clips

def jump_ui():
    # A soft rising "blip": short, round, never sharp (it is heard on every tap).
    rng = random.Random(7)
    body = glide(520, 980, 0.09, 0.55, 28, attack=0.002, curve=0.6)
    tick = noise_burst(0.012, 0.10, 250, 0.6, rng)
    return normalise(mix(body, tick), 0.6)


def click():
    # The fallback for a button whose sound name is empty: a lighter tick.
    return normalise(bell(1400, 0.05, 0.5, 70, ((1, 1.0), (2.3, 0.2)), attack=0.001), 0.45)


def knock():
    # Wood block: a few inharmonic modes that die fast, plus the contact's tick.
    rng = random.Random(11)
    body = bell(380, 0.16, 0.6, 30, ((1, 1.0), (2.71, 0.45), (5.1, 0.18)), attack=0.0008)
    tick = noise_burst(0.010, 0.25, 320, 0.45, rng)
    return normalise(mix(body, tick), 0.8)


def drop_in_cup():
    # The cup's note; the game raises its pitch for each further ball.
    tone = bell(midi(72), 0.5, 0.6, 7.0, ((1, 1.0), (2.0, 0.3), (3.0, 0.12), (4.2, 0.05)), attack=0.002)
    return normalise(tone, 0.7)


def level_completed():
    # Rising arpeggio to a held major chord with a sparkle on top.
    partials = ((1, 1.0), (2.0, 0.35), (3.0, 0.1))
    out = []
    step = int(0.11 * RATE)
    for k, n in enumerate([72, 76, 79, 84]):
        place(out, bell(midi(n), 0.5, 0.45, 6.0, partials), k * step)
    chord_at = 4 * step
    for n in (72, 76, 79, 84):
        place(out, bell(midi(n), 1.3, 0.28, 2.6, partials, attack=0.01), chord_at)
    for k, n in enumerate([91, 96]):
        place(out, bell(midi(n), 0.4, 0.12, 9.0, ((1, 1.0),)), chord_at + int((0.1 + 0.12 * k) * RATE))
    place(out, [0.0], chord_at + int(1.3 * RATE))
    return normalise(out, 0.75)


def level_failed():
    # Two falling notes and a soft low landing: sorry, not harsh.
    partials = ((1, 1.0), (2.0, 0.2))
    out = []
    place(out, bell(midi(67), 0.45, 0.45, 5.0, partials, attack=0.008), 0)
    place(out, bell(midi(63), 0.45, 0.45, 5.0, partials, attack=0.008), int(0.26 * RATE))
    place(out, glide(midi(60), midi(55), 0.8, 0.5, 3.2, attack=0.01, curve=1.5), int(0.52 * RATE))
    return normalise(out, 0.7)


def get_key():
    out = []
    for k, n in enumerate([88, 92, 95, 100]):
        place(out, bell(midi(n), 0.35, 0.35, 9.0, ((1, 1.0), (2.0, 0.2))), int(k * 0.06 * RATE))
    return normalise(out, 0.6)


# ---------------------------------------------------------------- the music

BPM = 90
BEAT = int(RATE * 60 / BPM)  # 14700 samples: every note starts on a whole sample
BAR = 4 * BEAT

# One chord per bar: (root as a MIDI note, chord tones above the root in semitones).
MAJ, MIN, SUS = (0, 4, 7), (0, 3, 7), (0, 5, 7)
C, D, E, F, G, A = 48, 50, 52, 53, 55, 57
SECTIONS = [
    # A: settle in
    [(C, MAJ), (A, MIN), (F, MAJ), (G, MAJ), (C, MAJ), (E, MIN), (F, MAJ), (G, SUS)],
    # B: a little movement
    [(F, MAJ), (G, MAJ), (E, MIN), (A, MIN), (D, MIN), (G, MAJ), (C, MAJ), (C, MAJ)],
    # C: the melody rests on the bells, then home (its last bar leads to the first)
    [(A, MIN), (F, MAJ), (C, MAJ), (G, MAJ), (F, MAJ), (D, MIN), (G, SUS), (G, MAJ)],
]
SCALE = [0, 2, 4, 5, 7, 9, 11]  # C major


class Cache:
    """Rendered notes by their parameters: the same note is made once."""

    def __init__(self):
        self.notes = {}

    def get(self, key, make):
        if key not in self.notes:
            self.notes[key] = make()
        return self.notes[key]


def pad_note(freq, secs):
    # Soft sustained voice: slow swell and release, two slightly detuned sines.
    n = int(RATE * secs)
    w1, w2 = TAU * freq / RATE, TAU * freq * 1.003 / RATE
    att, rel = 0.35 * RATE, 0.6 * RATE
    out = []
    for i in range(n):
        e = min(1.0, i / att) * min(1.0, (n - i) / rel)
        e = e * e * (3 - 2 * e)
        out.append(e * (math.sin(w1 * i) + 0.6 * math.sin(w2 * i) + 0.12 * math.sin(2 * w1 * i)))
    return out


def music():
    rng = random.Random(2024)
    bars = [ch for sec in SECTIONS for ch in sec]
    total = len(bars) * BAR
    pad, bass, keys, mel, shaker = ([0.0] * total for _ in range(5))
    cache = Cache()

    for b, (root, tones) in enumerate(bars):
        at = b * BAR
        section = b // 8
        # Pad: the chord an octave up, held a little past the bar (the loop wraps it).
        for t in tones:
            f = midi(root + 12 + t)
            place(pad, cache.get(("pad", f), lambda f=f: pad_note(f, BAR / RATE + 0.6)), at, wrap=True)
        # Bass: root on beat 1, fifth or root on beat 3.
        for beat, off in ((0, 0), (2, 7 if b % 2 else 0)):
            f = midi(root - 12 + off)
            note = cache.get(("bass", f), lambda f=f: bell(f, 1.2, 1.0, 2.5, ((1, 1.0), (2.0, 0.15)), attack=0.01))
            place(bass, note, at + beat * BEAT, wrap=True)
        # Keys: a marimba arpeggio, sparser in A, fuller in B, broken in C.
        chord = [root + 12 + t for t in tones] + [root + 24]
        if section == 0:
            steps = [0, 2, 4, 6]
        elif section == 1:
            steps = list(range(8))
        else:
            steps = [0, 3, 4, 6, 7]
        pattern = [0, 1, 2, 3, 2, 1, 3, 2] if b % 2 == 0 else [0, 2, 1, 3, 1, 2, 3, 1]
        for s in steps:
            n = chord[pattern[s]]
            f = midi(n)
            note = cache.get(("keys", f), lambda f=f: bell(f, 0.7, 1.0, 6.0, ((1, 1.0), (4.0, 0.12), (10.0, 0.03))))
            place(keys, note, at + s * BEAT // 2, wrap=True)
        # Shaker on the off-beats from the second section on, a breath in the last bar of each.
        if section >= 1 and b % 8 != 7:
            for s in range(1, 8, 2):
                tick = cache.get(("shaker",), lambda: noise_burst(0.06, 1.0, 60, 0.2, random.Random(5)))
                place(shaker, tick, at + s * BEAT // 2, wrap=True)

    # Melody: two-bar phrases of chord-led steps with rests, skipped in every
    # fourth phrase so the tune breathes; the last bar of the loop stays quiet.
    for phrase in range(len(bars) // 2):
        if phrase % 4 == 3:
            continue
        degree = rng.choice([2, 4, 7])
        for half in range(2):
            b = phrase * 2 + half
            if b == len(bars) - 1:
                break
            root, tones = bars[b]
            chord_pcs = {(root + t) % 12 for t in tones}
            rhythm = rng.choice([[0, 2, 3], [0, 1, 2, 4, 6], [0, 3, 4, 6], [0, 2, 4, 5]])
            for k, beat8 in enumerate(rhythm):
                degree = max(0, min(11, degree + rng.choice([-2, -1, -1, 1, 1, 2])))
                note = 72 + 12 * (degree // 7) + SCALE[degree % 7]
                if k == 0 and note % 12 not in chord_pcs:
                    # Strong beats land on the chord.
                    note = min((72 + pc + 12 * o for pc in chord_pcs for o in (0, 1)), key=lambda x: abs(x - note))
                    degree = next((d for d in range(12) if 72 + 12 * (d // 7) + SCALE[d % 7] >= note), 11)
                length = 0.9 if k == len(rhythm) - 1 else 0.5
                f = midi(note)
                tone = cache.get(("mel", f, length),
                                 lambda f=f, length=length: bell(f, length, 1.0, 4.0, ((1, 1.0), (2.0, 0.18), (3.0, 0.05)), attack=0.006))
                place(mel, tone, b * BAR + beat8 * BEAT // 2, wrap=True)

    out = [0.0] * total
    for track, level in ((pad, 0.05), (bass, 0.22), (keys, 0.11), (mel, 0.16), (shaker, 0.018)):
        for i, s in enumerate(track):
            out[i] += level * s
    return normalise(out, 0.8)


# ---------------------------------------------------------------- writing

def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32000))) for s in samples))


def encode(name, samples, quality, serial, keep_wav):
    os.makedirs(OUT, exist_ok=True)
    out = os.path.join(OUT, name + ".ogg")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        write_wav(wav, samples)
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "-s", str(serial), "-o", out, wav], check=True)
        if keep_wav:
            os.makedirs(keep_wav, exist_ok=True)
            shutil.copy(wav, os.path.join(keep_wav, name + ".wav"))
    print(f"{os.path.normpath(out)}  {len(samples) / RATE:.2f} s  {os.path.getsize(out)} bytes")


CLIPS = [
    # name, maker, Vorbis quality
    ("Jump_UI", jump_ui, 3),
    ("click", click, 3),
    ("Knock", knock, 3),
    ("DropInCup", drop_in_cup, 3),
    ("LevelCompleted", level_completed, 2),
    ("LevelFailed", level_failed, 2),
    ("GetKey", get_key, 3),
    ("Bgm", music, 0),
]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--wav", metavar="DIR", help="also keep the WAV renderings here")
    ap.add_argument("only", nargs="*", help="clip names to make (default: all)")
    args = ap.parse_args()
    if not shutil.which("oggenc"):
        sys.exit("oggenc is missing: apt-get install vorbis-tools")
    for serial, (name, make, quality) in enumerate(CLIPS, start=1):
        if args.only and name not in args.only:
            continue
        encode(name, make(), quality, serial, args.wav)


if __name__ == "__main__":
    main()
