#!/usr/bin/env python3
"""How quickly hanoi stops on a signal, and what a stopped run leaves behind.

For each stop signal (SIGINT, SIGTERM, SIGHUP) and for a closed pipe, starts
the program several times on OpenAL Soft's wave-file writer, stops it once
`--after` move lines are out, and prints the median time from the signal (or
from closing the pipe) to the process's end, how it ended, and the size and
length of the WAV file it left, with whether the sizes in its header match
the file. Then it prints the median time from the last move line to the end
of a complete run, which holds the wait for the output to play out.

    bench/stop.py [--program PATH] [--runs N] [--after LINES] [--discs N]

Python 3 only, no packages; Linux only.
"""

import argparse
import os
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def wave_config(folder):
    wav = Path(folder) / "run.wav"
    conf = Path(folder) / "alsoft.conf"
    conf.write_text(f"[general]\ndrivers=wave\nsample-type=int16\n\n[wave]\nfile={wav}\n")
    return conf, wav


def wave_facts(path):
    """The file's size, its length in seconds, and whether its RIFF and data
    chunk sizes reach exactly to its end."""
    data = path.read_bytes()
    riff_whole = len(data) >= 12 and struct.unpack_from("<I", data, 4)[0] == len(data) - 8
    at, rate, frame = 12, 0, 0
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if kind == b"fmt ":
            channels, rate = struct.unpack_from("<HI", data, at + 10)
            bits = struct.unpack_from("<H", data, at + 22)[0]
            frame = channels * bits // 8
        if kind == b"data":
            whole = riff_whole and size == len(data) - at - 8
            seconds = (len(data) - at - 8) / (rate * frame) if rate and frame else 0.0
            return len(data), seconds, whole
        at += 8 + size + (size & 1)
    return len(data), 0.0, False


def stopped_run(program, discs, after, stop):
    """Runs the program, stops it, and gives the seconds from the stop to its
    end, how it ended, and the facts of its WAV file."""
    with tempfile.TemporaryDirectory() as folder:
        conf, wav = wave_config(folder)
        env = dict(os.environ, ALSOFT_CONF=str(conf))
        env.pop("ALSOFT_DRIVERS", None)
        child = subprocess.Popen([program, str(discs)], stdout=subprocess.PIPE, env=env,
                                 restore_signals=True)
        for _ in range(after + 1):
            child.stdout.readline()
        stopped_at = time.monotonic()
        if stop == "pipe":
            child.stdout.close()
        else:
            child.send_signal(stop)
        child.wait()
        ended = time.monotonic() - stopped_at
        if stop != "pipe":
            child.stdout.close()
        return ended, child.returncode, wave_facts(wav)


def last_line_to_end(program, discs):
    env = dict(os.environ, ALSOFT_DRIVERS="null", ALSOFT_CONF="/dev/null")
    child = subprocess.Popen([program, str(discs)], stdout=subprocess.PIPE, env=env)
    last = time.monotonic()
    for _ in child.stdout:
        last = time.monotonic()
    child.wait()
    return time.monotonic() - last


def main():
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", default=str(root / "build" / "hanoi"))
    parser.add_argument("--runs", type=int, default=7, help="runs per way of stopping (7)")
    parser.add_argument("--after", type=int, default=6, help="move lines before the stop (6, about 1 s)")
    parser.add_argument("--discs", type=int, default=8, help="discs of each run (8)")
    arguments = parser.parse_args()
    if not os.access(arguments.program, os.X_OK):
        sys.exit(f"stop: no program at {arguments.program}; build it first (scripts/run 0)")

    print(f"{arguments.program} {arguments.discs}, stopped after {arguments.after} moves, "
          f"median of {arguments.runs} runs on OpenAL Soft's wave writer")
    print(f"{'stop':>8} {'to end (ms)':>12} {'ended by':>10} {'WAV bytes':>10} {'WAV s':>7} {'whole':>6}")
    for stop in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, "pipe"):
        runs = [stopped_run(arguments.program, arguments.discs, arguments.after, stop)
                for _ in range(arguments.runs)]
        ended_by = {-run[1] if run[1] < 0 else run[1] for run in runs}
        names = ",".join(signal.Signals(code).name if code > 0 else f"status {-code}" for code in ended_by)
        label = "pipe" if stop == "pipe" else stop.name
        print(f"{label:>8} {statistics.median(run[0] for run in runs) * 1e3:12.1f} {names:>10} "
              f"{statistics.median(run[2][0] for run in runs):10.0f} "
              f"{statistics.median(run[2][1] for run in runs):7.3f} "
              f"{sum(run[2][2] for run in runs)}/{len(runs):<4}")
    ends = [last_line_to_end(arguments.program, 3) for _ in range(arguments.runs)]
    print(f"\nnull backend, 3 discs: last move line to the end of the run, median "
          f"{statistics.median(ends) * 1e3:.1f} ms (the tone and its gap take 166 ms)")


if __name__ == "__main__":
    main()
