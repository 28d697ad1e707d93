#!/usr/bin/env python3
"""How steady hanoi's beat is, and what keeping it costs.

Runs the program several times in real time into OpenAL Soft's wave writer,
16-bit, and reads each file back. Per run and as medians it prints: the
standard deviation and the mean of the intervals between the tones' onsets;
how many tones start half a mix (512 frames, 11.6 ms) or more after their
beat, which is what a mix that came between the program's reading of the
device clock and its play does to a tone; where the first tone starts in the
file, which the writer begins when the device opens, so that the first
move's delay shows beside a build without the beat; and CPU time (all
threads, OpenAL's mixer included) as a share of wall time.

With --baseline, a build of the program from before the beat (the same
commands, built from an older commit) runs the same way, alternating with
this one, and the extra CPU of the beat is the difference of the medians.

    bench/beat.py [--program PATH] [--baseline PATH] [--runs N] [--discs N]

Python 3 only, no packages; Linux only (it uses wait4).
"""

import argparse
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from program_pace import MOVE_MS

MIX_FRAMES = 1024  # OpenAL Soft's default period
LEVEL_OF_SOUND = 0.01  # of the peak: as the tests find tones
SILENCE_BETWEEN_TONES = 0.005  # seconds


def read_wave(path):
    """The frames of a 16-bit PCM WAV file, channels summed, and its rate."""
    data = Path(path).read_bytes()
    position, channels, rate, samples = 12, 0, 0, b""
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack_from("<I", data, position + 4)[0]
        if chunk == b"fmt ":
            channels, rate = struct.unpack_from("<HI", data, position + 10)
        elif chunk == b"data":
            samples = data[position + 8:position + 8 + size]
        position += 8 + size + (size & 1)
    values = struct.unpack(f"<{len(samples) // 2}h", samples[:len(samples) // 2 * 2])
    return [sum(values[i:i + channels]) for i in range(0, len(values) - channels + 1, channels)], rate


def onsets(frames, rate):
    """The first loud frame of each tone."""
    threshold = LEVEL_OF_SOUND * max(abs(value) for value in frames)
    quiet = int(SILENCE_BETWEEN_TONES * rate)
    found, last_loud = [], None
    for index, value in enumerate(frames):
        if abs(value) > threshold:
            if last_loud is None or index - last_loud > quiet:
                found.append(index)
            last_loud = index
    return found


def run_once(program, discs):
    with tempfile.TemporaryDirectory() as folder:
        wave = Path(folder) / "run.wav"
        config = Path(folder) / "alsoft.conf"
        config.write_text(f"[general]\ndrivers=wave\nsample-type=int16\n[wave]\nfile={wave}\n")
        environment = dict(os.environ, ALSOFT_CONF=str(config))
        environment.pop("ALSOFT_DRIVERS", None)
        started = time.monotonic()
        process = subprocess.Popen([program, str(discs)], env=environment, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - started
        if status != 0:
            sys.exit(f"{program} {discs} ended with status {status}")
        frames, rate = read_wave(wave)
    starts = onsets(frames, rate)
    intervals = [(b - a) * 1e3 / rate for a, b in zip(starts, starts[1:])]
    beat = MOVE_MS * rate / 1e3
    late = sum(1 for k, start in enumerate(starts) if start - (starts[0] + round(k * beat)) >= MIX_FRAMES // 2)
    return {
        "SD": statistics.pstdev(intervals),
        "mean": statistics.fmean(intervals),
        "late": late,
        "first": starts[0] * 1e3 / rate,
        "CPU": (usage.ru_utime + usage.ru_stime) / wall * 100,
        "tones": len(starts),
    }


COLUMNS = [("SD", "ms", "{:8.3f}"), ("mean", "ms", "{:8.3f}"), ("late", "tones", "{:8d}"),
           ("first", "ms", "{:8.1f}"), ("CPU", "%", "{:8.2f}")]


def show(name, runs):
    print(f"\n{name}")
    print("  run " + "".join(f"{column:>8}" for column, _, _ in COLUMNS))
    for number, run in enumerate(runs, 1):
        print(f"  {number:3d} " + "".join(form.format(run[column]) for column, _, form in COLUMNS))
    medians = {column: statistics.median(run[column] for run in runs) for column, _, _ in COLUMNS}
    print("  med " + "".join(f"{medians[column]:8.3f}" for column, _, _ in COLUMNS))
    print("      " + "".join(f"{unit:>8}" for _, unit, _ in COLUMNS))
    return medians


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default="build/hanoi")
    parser.add_argument("--baseline", help="a build of hanoi without the beat, to compare with")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--discs", type=int, default=5)
    arguments = parser.parse_args()

    programs = [arguments.program] + ([arguments.baseline] if arguments.baseline else [])
    runs = {program: [] for program in programs}
    for _ in range(arguments.runs):
        for program in programs:
            runs[program].append(run_once(program, arguments.discs))
    tones = 2 ** arguments.discs - 1
    medians = {program: show(f"{program}: {tones} tones a run, on the wave writer", runs[program])
               for program in programs}
    if arguments.baseline:
        extra = medians[arguments.program]["CPU"] - medians[arguments.baseline]["CPU"]
        delay = medians[arguments.program]["first"] - medians[arguments.baseline]["first"]
        print(f"\nthe beat's extra CPU: {extra:+.2f} points of wall time "
              f"({medians[arguments.program]['CPU']:.2f}% against {medians[arguments.baseline]['CPU']:.2f}%)")
        print(f"the first tone starts {delay:+.1f} ms later in the file")


if __name__ == "__main__":
    main()
