#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes assets/default.wav, the sound both alarms play until others are chosen.

A soft two-tone chime: a high note (C6) then a lower one (G5), each with a short
attack and a gentle decay so that neither starts or stops with a click.
22050 Hz, 16-bit, mono, one second. The output is the same on every run.
"""
import math
import os
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "default.wav")

# (frequency in Hz, start in seconds, length in seconds)
NOTES = [(1046.5, 0.00, 0.45), (784.0, 0.45, 0.55)]
LENGTH = 1.0
PEAK = 0.45  # of full scale, so the two notes never clip where they meet


def note_sample(freq, t, length):
    if t < 0 or t >= length:
        return 0.0
    attack = min(1.0, t / 0.008)
    release = min(1.0, (length - t) / 0.03)
    decay = math.exp(-3.2 * t / length)
    tone = math.sin(2 * math.pi * freq * t) + 0.25 * math.sin(4 * math.pi * freq * t)
    return attack * release * decay * tone / 1.25


def main():
    frames = bytearray()
    for i in range(int(RATE * LENGTH)):
        t = i / RATE
        v = sum(note_sample(f, t - start, n) for f, start, n in NOTES)
        frames += struct.pack("<h", int(round(max(-1.0, min(1.0, v * PEAK)) * 32767)))
    with wave.open(OUT, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
