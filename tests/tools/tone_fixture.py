#!/usr/bin/env python3
"""Works out sample values of a tone independently of the C++ code, for the
golden fixture in tests/tones_test.cpp.

Every step is one single-precision operation: each is computed in double,
which holds any product of two floats exactly and rounds a quotient of two
floats so that rounding again to single precision gives the correctly rounded
result, then rounded to single precision. The sine is the C library's sinf.

    tests/tools/tone_fixture.py [NOTE] [DURATION_MS] [INDEX...]
"""
import ctypes
import ctypes.util
import struct
import sys

libm = ctypes.CDLL(ctypes.util.find_library("m"))
libm.sinf.argtypes = [ctypes.c_float]
libm.sinf.restype = ctypes.c_float

BASE = [261.63, 277.18, 293.66, 311.13, 329.63, 349.23, 369.99, 392.00, 415.30, 466.16, 493.88]


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def frequency(note):
    octave, position = divmod(note, 12)
    assert position != 11 and octave < 100
    return f32(f32(BASE[position]) * 2.0**octave)


def sample(freq, duration, i):
    count = duration * 44000 // 1000
    threshold = count * 7 // 8
    fade = 1.0 if i < threshold else f32(float(count - i) / f32(float(count) / 8.0))
    level = f32(fade * 32767.0)
    phase = f32(f32(f32(float(i) * f32(6.2831855)) * freq) / 44000.0)
    value = f32(level * libm.sinf(phase))
    return int(value)  # truncates toward zero


def main():
    note = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    duration = int(sys.argv[2]) if len(sys.argv) > 2 else 125
    indices = [int(a) for a in sys.argv[3:]] or [0, 1, 2, 100, 2749, 2750, 4811, 4812, 4813, 5000, 5498, 5499]
    freq = frequency(note)
    print(f"note {note}: {freq!r} Hz ({struct.pack('>f', freq).hex()})")
    for i in indices:
        print(f"  {{{i}, {sample(freq, duration, i)}}},")
    count = duration * 44000 // 1000
    print(f"whole tone, FNV-1a of the samples as 16-bit little-endian: {fnv1a(freq, duration, count):#018x}")


def saturate(value):
    return max(-32768, min(32767, value))


def fnv1a(freq, duration, count):
    digest = 0xCBF29CE484222325
    for i in range(count):
        for byte in struct.pack("<h", saturate(sample(freq, duration, i))):
            digest = ((digest ^ byte) * 0x100000001B3) % 2**64
    return digest


if __name__ == "__main__":
    main()
