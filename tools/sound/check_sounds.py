#!/usr/bin/env python3
"""Measures the encoded sounds in assets/Sound/ as they decode (oggdec, from
vorbis-tools): size, length, peak and loudness of each, and for the music how
its end joins its start.

A click at the loop point shows as a step between the last and the first
sample far larger than the steps the music itself makes; the figure printed is
that step against the largest 0.1 % of steps elsewhere (1.0 or less is a
seam the ear cannot find).

Run from anywhere: python3 tools/sound/check_sounds.py
"""
import glob
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

SOUND = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Sound")
MUSIC = "Bgm"


def decode(ogg):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "out.wav")
        subprocess.run(["oggdec", "-Q", "-o", wav, ogg], check=True)
        with wave.open(wav) as w:
            rate, channels, n = w.getframerate(), w.getnchannels(), w.getnframes()
            raw = w.readframes(n)
    samples = struct.unpack("<%dh" % (n * channels), raw)[::channels]
    return rate, [s / 32768 for s in samples]


def seam(samples):
    steps = sorted(abs(samples[i + 1] - samples[i]) for i in range(len(samples) - 1))
    loud_step = steps[int(len(steps) * 0.999)]
    join = abs(samples[0] - samples[-1])
    # Slope continuity too: the step across the seam against the steps beside it.
    around = (abs(samples[-1] - samples[-2]) + abs(samples[1] - samples[0])) / 2
    return join, loud_step, around


def main():
    files = sorted(glob.glob(os.path.join(SOUND, "*.ogg")))
    if not files:
        sys.exit("no .ogg files in " + SOUND)
    total = 0
    for f in files:
        rate, s = decode(f)
        size = os.path.getsize(f)
        total += size
        peak = max(abs(x) for x in s)
        rms = math.sqrt(sum(x * x for x in s) / len(s))
        name = os.path.splitext(os.path.basename(f))[0]
        print(f"{name:15s} {size:7d} bytes  {len(s) / rate:6.2f} s  {rate} Hz  peak {peak:.2f}  rms {rms:.3f}")
        if name == MUSIC:
            join, loud, around = seam(s)
            print(f"  loop seam: last->first step {join:.4f}, steps beside it {around:.4f}, "
                  f"99.9th percentile of all steps {loud:.4f}, ratio {join / loud:.2f}")
    print(f"total {total} bytes")


if __name__ == "__main__":
    main()
