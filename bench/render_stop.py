#!/usr/bin/env python3
"""How quickly a render stops on SIGINT, into a new file and over an earlier one.

Renders 20 discs into a WAV file in --folder (by default a temporary folder
on the disk of the build), stops each run with SIGINT once --after move lines
are out, and prints the median time from the signal to the process's end: for
a file of a new name, and for a file that takes the name of an earlier one,
itself a render stopped as late. A rename over an earlier file that writes
the new one out first, or frees the earlier one before it returns, shows here
as an end that takes a good part of a second.

    bench/render_stop.py [--program PATH] [--runs N] [--after LINES] [--folder DIR]

Python 3 only, no packages; Linux only.
"""

import argparse
import signal
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

from program_runs import silent_environment


def stopped_render(program, path, after):
    """Renders into `path`, stops the run once `after` move lines are out, and
    gives the seconds from the signal to its end."""
    environment = silent_environment()
    run = subprocess.Popen([program, "--render", str(path), "20"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, env=environment)
    moves = 0
    while moves < after:
        line = run.stdout.readline()
        if not line:
            break
        moves += line.startswith(b"Moving")
    signalled = time.monotonic()
    run.send_signal(signal.SIGINT)
    run.stdout.read()
    run.wait()
    return time.monotonic() - signalled


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default="build/hanoi")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--after", type=int, default=20_000, help="move lines before the stop (20000: 0.6 GB)")
    parser.add_argument("--folder", default=None, help="where the files go (default: a folder beside the build)")
    arguments = parser.parse_args()
    base = arguments.folder or str(Path(arguments.program).resolve().parent)
    with tempfile.TemporaryDirectory(dir=base) as folder:
        new, over = [], []
        for run in range(arguments.runs):
            new.append(stopped_render(arguments.program, Path(folder) / f"new-{run}.wav", arguments.after))
            (Path(folder) / f"new-{run}.wav").unlink()
            over.append(stopped_render(arguments.program, Path(folder) / "over.wav", arguments.after))
        size = (Path(folder) / "over.wav").stat().st_size
    print(f"{arguments.runs} renders stopped after {arguments.after} moves, files of {size / 1e6:.0f} MB:")
    print(f"  into a new file:        {statistics.median(new) * 1e3:7.1f} ms from SIGINT to the end (median)")
    print(f"  over an earlier file:   {statistics.median(over) * 1e3:7.1f} ms (the first run has none to replace)")


if __name__ == "__main__":
    main()
