#!/usr/bin/env python3
"""How fast hanoi renders a run into a sound file, and in how much memory.

For 8, 12 and 16 discs, in WAV and FLAC, runs `hanoi --render FILE DISCS`
with its output thrown away and prints the median wall time, the speed as a
multiple of real time (the run's sound, 2^n - 1 moves of 166 ms, over the
wall time) and the peak resident memory of the process, against the targets:
at least 300 times real time for WAV, and under 20 MB at 16 discs whatever
the format. The files go into a temporary folder that is removed again; a
16-disc WAV file takes 1.9 GB there while the benchmark runs.

    bench/render.py [--program PATH] [--runs N] [--discs 8,12,16] [--formats wav,flac] [--folder DIR]

Python 3 only, no packages; Linux and other POSIX systems.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

MOVE_SECONDS = 0.166
SPEED_TARGET = 300.0  # times real time, for WAV
MEMORY_TARGET_MB = 20.0  # at 16 discs


def one_render(program, folder, discs, extension):
    """The wall seconds and the peak resident memory, in MB, of one render."""
    path = Path(folder) / f"run.{extension}"
    environment = dict(os.environ, ALSOFT_DRIVERS="null", ALSOFT_CONF="/dev/null")
    start = time.perf_counter()
    process = subprocess.Popen([program, "--render", str(path), str(discs)], stdout=subprocess.DEVNULL,
                               env=environment)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"render.py: {program} --render {path} {discs} failed with status {status}")
    path.unlink()
    # ru_maxrss is in kilobytes on Linux.
    return seconds, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default="build/hanoi")
    parser.add_argument("--runs", type=int, default=3, help="runs of each case, of which the median counts")
    parser.add_argument("--discs", default="8,12,16")
    parser.add_argument("--formats", default="wav,flac")
    parser.add_argument("--folder", default=None, help="where the files go for a while (default: the system's)")
    arguments = parser.parse_args()

    print(f"{'discs':>5} {'format':>6} {'sound':>10} {'wall':>9} {'speed':>10} {'peak RSS':>9}")
    verdicts = []
    with tempfile.TemporaryDirectory(dir=arguments.folder) as folder:
        for discs in (int(d) for d in arguments.discs.split(",")):
            for extension in arguments.formats.split(","):
                runs = [one_render(arguments.program, folder, discs, extension) for _ in range(arguments.runs)]
                wall = statistics.median(seconds for seconds, _ in runs)
                peak = max(memory for _, memory in runs)
                sound = (2**discs - 1) * MOVE_SECONDS
                speed = sound / wall
                print(f"{discs:>5} {extension:>6} {sound:>9.1f}s {wall:>8.3f}s {speed:>9.0f}x {peak:>7.1f}MB",
                      flush=True)
                if extension == "wav":
                    verdicts.append((f"{discs} discs, WAV: {speed:.0f}x real time", speed >= SPEED_TARGET))
                if discs == 16:
                    verdicts.append((f"16 discs, {extension}: peak {peak:.1f} MB", peak < MEMORY_TARGET_MB))
    print(f"\nmedian of {arguments.runs} runs each; peak RSS is the largest of them")
    for text, met in verdicts:
        print(f"{'met' if met else 'MISSED':>6}  {text}")


if __name__ == "__main__":
    main()
