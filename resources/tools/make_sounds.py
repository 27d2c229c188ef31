#!/usr/bin/env python3
"""Writes the program's sounds: short mono 16-bit PCM WAV files, made from sums
of decaying sine partials so they stay small and sound clean on any device.

    python3 resources/tools/make_sounds.py

The output is deterministic (no noise, no time stamps), so running it again
gives the same bytes and the committed files can be checked against it.
"""
import math
import os
import struct
import wave

RATE = 11025          # low rate keeps the files a few KB; the tones stay below 4 kHz
HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)


def render(length, partials, attack=0.004, volume=0.5):
    """partials: (frequency Hz, relative amplitude, decay time constant s, start s)."""
    count = int(RATE * length)
    samples = []
    fade = max(1, int(RATE * 0.01))   # short fade-out so the file never ends in a click
    for i in range(count):
        t = i / RATE
        value = 0.0
        for freq, amp, decay, start in partials:
            if t < start:
                continue
            local = t - start
            env = min(1.0, local / attack) * math.exp(-local / decay)
            value += amp * env * math.sin(2 * math.pi * freq * local)
        if i >= count - fade:
            value *= (count - i) / fade
        samples.append(value)
    peak = max(abs(v) for v in samples) or 1.0
    scale = 32767 * volume / peak
    return b"".join(struct.pack("<h", int(round(v * scale))) for v in samples)


def write(path, frames):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


SOUNDS = {
    # Built into the program: the pop-up chime and the short tick.
    "popup.wav": render(0.32, [(880, 1.0, 0.09, 0.0), (1320, 0.8, 0.12, 0.08),
                               (2640, 0.15, 0.05, 0.08)], volume=0.45),
    "tick.wav": render(0.05, [(2000, 1.0, 0.008, 0.0), (3100, 0.5, 0.005, 0.0)],
                       attack=0.0005, volume=0.5),
    # Shipped in the Sounds folder for the user to choose from.
    "Sounds/notifyquiet.wav": render(0.3, [(660, 1.0, 0.12, 0.0), (990, 0.35, 0.08, 0.0)],
                                     attack=0.02, volume=0.25),
    "Sounds/chime.wav": render(0.4, [(784, 1.0, 0.12, 0.0), (988, 0.9, 0.12, 0.1),
                                      (1175, 0.8, 0.15, 0.2)], volume=0.45),
    "Sounds/bell.wav": render(0.4, [(523, 1.0, 0.2, 0.0), (1414, 0.45, 0.1, 0.0),
                                    (2093, 0.25, 0.06, 0.0)], attack=0.002, volume=0.45),
    "Sounds/blip.wav": render(0.12, [(1200, 1.0, 0.03, 0.0), (1800, 0.4, 0.02, 0.0)],
                              volume=0.4),
}


def main():
    for name, frames in SOUNDS.items():
        path = os.path.join(RES, *name.split("/"))
        write(path, frames)
        print("%-24s %6d bytes" % (name, os.path.getsize(path)))


if __name__ == "__main__":
    main()
