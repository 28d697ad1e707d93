"""What scripts/spectrogram draws of a sound file that hanoi --render wrote,
and the file's frames for sox to draw, read through libsndfile, which reads
every format the program writes (sox reads no MP3, Opus or CAF of its own).

  spectrogram_layout.py layout FILE   the layout, as shell words on one line:
                                      rate, channels, rows, frames a row,
                                      seconds a row, band, height a row, width
                                      and what the picture shows
  spectrogram_layout.py frames FILE   the frames of every row as raw 32-bit
                                      floats on standard output, the rows side
                                      by side as channels of one stream

A run's moves follow from the file's length and the pace of src/pace.hpp: a
complete run of n discs makes 2^n - 1 of them, a stopped one as many as it
began. A long run, of more moves than a row can show one by one, is drawn in
ROWS rows of ROW_MOVES moves from its start, whose moves the larger discs
divide as they do the whole run.
"""

import ctypes
import ctypes.util
import math
import shlex
import sys
from array import array
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "bench"))
from program_pace import MOVE_MS  # noqa: E402

ROWS = 8
ROW_MOVES = 512
# The plot's widest, in pixels: 2,000 with its axes and scale.
WIDEST = 1856
NARROWEST = 100  # what sox needs
PIXELS_A_SECOND = 200
BLOCK_FRAMES = 65536


class SoundInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def library():
    sndfile = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
    sndfile.sf_open.restype = ctypes.c_void_p
    sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SoundInfo)]
    sndfile.sf_strerror.restype = ctypes.c_char_p
    sndfile.sf_strerror.argtypes = [ctypes.c_void_p]
    sndfile.sf_seek.restype = ctypes.c_int64
    sndfile.sf_seek.argtypes = [ctypes.c_void_p, ctypes.c_int64, ctypes.c_int]
    sndfile.sf_readf_float.restype = ctypes.c_int64
    sndfile.sf_readf_float.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
    sndfile.sf_close.argtypes = [ctypes.c_void_p]
    return sndfile


class SoundFile:
    READ = 0x10

    def __init__(self, path):
        self.lib = library()
        self.info = SoundInfo()
        self.handle = self.lib.sf_open(str(path).encode(), self.READ, ctypes.byref(self.info))
        if not self.handle:
            sys.exit(f"hanoi: cannot read {path}: {self.lib.sf_strerror(None).decode(errors='replace')}")

    def read(self, start, count):
        """Up to `count` frames from frame `start`, as floats; fewer at the end."""
        samples = array("f")
        if self.lib.sf_seek(self.handle, start, 0) < 0:
            return samples
        buffer = (ctypes.c_float * (count * self.info.channels))()
        read = self.lib.sf_readf_float(self.handle, buffer, count)
        samples.frombytes(memoryview(buffer).cast("B")[:read * self.info.channels * samples.itemsize])
        return samples


@dataclass
class Layout:
    rate: int
    channels: int
    rows: int
    row_frames: int
    band: int
    height: int
    width: int
    what: str


def layout_of(sound):
    """What the picture of `sound` shows, and how."""
    rate, channels, frames = sound.info.samplerate, sound.info.channels, sound.info.frames
    seconds = frames / rate
    moves = max(1, math.ceil(seconds * 1000 / MOVE_MS - 0.01))
    largest = moves.bit_length()  # the largest disc among the first `moves` moves
    complete = moves == 2 ** largest - 1
    run = f"the run of {largest} discs" if complete else f"a run stopped after {moves:,} moves"
    # A disc sounds in the octave of 12 discs it falls in, and the 11th of an
    # octave an octave up, all below 500 Hz times that octave's factor: the
    # band reaches 500 Hz times the factor of the largest disc's next.
    band = 500 * 2 ** ((largest + 1) // 12)
    if moves >= ROWS * ROW_MOVES:
        return Layout(rate, channels, ROWS, ROW_MOVES * MOVE_MS * rate // 1000, band, band // 500 * 64 + 1, WIDEST,
                      f"the first {ROWS * ROW_MOVES:,} moves of {run} ({ROWS} rows of {ROW_MOVES})")
    width = min(WIDEST, max(NARROWEST, round(seconds * PIXELS_A_SECOND)))
    return Layout(rate, channels, 1, frames, band, band // 500 * 128 + 1, width, run)


def print_layout(path):
    shown = layout_of(SoundFile(path))
    words = [shown.rate, shown.channels, shown.rows, shown.row_frames, f"{shown.row_frames / shown.rate:.6f}",
             shown.band, shown.height, shown.width, shown.what]
    print(" ".join(shlex.quote(str(word)) for word in words))


def write_frames(path):
    sound = SoundFile(path)
    shown = layout_of(sound)
    channels, rows = shown.channels, shown.rows
    out = sys.stdout.buffer
    for block in range(0, shown.row_frames, BLOCK_FRAMES):
        count = min(BLOCK_FRAMES, shown.row_frames - block)
        stream = array("f", bytes(count * channels * rows * 4))
        for row in range(rows):
            samples = sound.read(row * shown.row_frames + block, count)
            read = len(samples) // channels
            for channel in range(channels):
                at = row * channels + channel
                stream[at:at + read * channels * rows:channels * rows] = samples[channel::channels]
        out.write(stream.tobytes())


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("layout", "frames"):
        sys.exit("usage: spectrogram_layout.py layout|frames FILE")
    (print_layout if sys.argv[1] == "layout" else write_frames)(sys.argv[2])
