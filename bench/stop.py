#!/usr/bin/env python3
"""How quickly hanoi stops on a signal, and what a stopped run leaves behind.

For each stop signal (SIGINT, SIGTERM, SIGHUP), for a closed pipe, for two
stops at once (SIGHUP twice 1 ms apart, SIGINT with SIGTERM, a closed pipe
and SIGINT a move later), for SIGTERM while a write waits on a full pipe,
and for a closed pipe with SIGPIPE ignored (a failed write), starts the
program several times on OpenAL Soft's wave-file writer, stops it once
`--after` move lines are out, and prints the median time from the stop to the
process's end, how it ended, the size and length of the WAV file it left,
the sizes its header gives, and in how many runs they match the file. Then
it prints the median time from the last move line to the end of a complete
run, which holds the wait for the output to play out.

    bench/stop.py [--program PATH] [--runs N] [--after LINES] [--discs N]

Python 3 only, no packages; Linux only.
"""

import argparse
import fcntl
import os
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from program_pace import MOVE_MS
from program_runs import silent_environment


def wave_config(folder):
    wav = Path(folder) / "run.wav"
    conf = Path(folder) / "alsoft.conf"
    conf.write_text(f"[general]\ndrivers=wave\nsample-type=int16\n\n[wave]\nfile={wav}\n")
    return conf, wav


def wave_facts(path):
    """The file's size, its length in seconds, whether its RIFF and data
    chunk sizes reach exactly to its end, and those two sizes."""
    data = path.read_bytes() if path.exists() else b""
    riff = struct.unpack_from("<I", data, 4)[0] if len(data) >= 12 else 0
    riff_whole = len(data) >= 12 and riff == len(data) - 8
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
            return len(data), seconds, whole, riff, size
        at += 8 + size + (size & 1)
    return len(data), 0.0, False, riff, 0


# Each way of stopping returns when its stop began, where that is not when
# it was called.
def send_twice(first, second, apart):
    def stop(child):
        child.send_signal(first)
        time.sleep(apart)
        try:
            child.send_signal(second)
        except ProcessLookupError:
            pass
    return stop


def close_then_interrupt(child):
    child.stdout.close()
    time.sleep(MOVE_SECONDS)
    try:
        child.send_signal(signal.SIGINT)
    except ProcessLookupError:
        pass


def hold_then_terminate(child):
    """The reader stops reading a pipe of one page: the line after the next
    waits for room. SIGTERM comes two moves later."""
    time.sleep(2 * MOVE_SECONDS)
    signalled = time.monotonic()
    child.send_signal(signal.SIGTERM)
    return signalled


MOVE_SECONDS = MOVE_MS / 1000

# How each way of stopping is labelled, how it stops a run, and how the
# child's standard output is set up for it: "pipe", "small pipe" (one page)
# or "pipe, SIGPIPE ignored".
STOPS = [
    ("SIGINT", lambda child: child.send_signal(signal.SIGINT), "pipe"),
    ("SIGTERM", lambda child: child.send_signal(signal.SIGTERM), "pipe"),
    ("SIGHUP", lambda child: child.send_signal(signal.SIGHUP), "pipe"),
    ("pipe", lambda child: child.stdout.close(), "pipe"),
    ("HUP,HUP", send_twice(signal.SIGHUP, signal.SIGHUP, 0.001), "pipe"),
    ("INT+TERM", send_twice(signal.SIGINT, signal.SIGTERM, 0), "pipe"),
    ("pipe,INT", close_then_interrupt, "pipe"),
    ("full pipe", hold_then_terminate, "small pipe"),
    ("pipe, no SIGPIPE", lambda child: child.stdout.close(), "pipe, SIGPIPE ignored"),
]


def stopped_run(program, discs, after, stop, output):
    """Runs the program, stops it, and gives the seconds from the stop to its
    end, how it ended, and the facts of its WAV file."""
    with tempfile.TemporaryDirectory() as folder:
        conf, wav = wave_config(folder)
        env = dict(os.environ, ALSOFT_CONF=str(conf))
        env.pop("ALSOFT_DRIVERS", None)
        read_end, write_end = os.pipe()
        if output == "small pipe":
            fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
        # Python ignores SIGPIPE; the child gets the default unless asked not to.
        child = subprocess.Popen([program, str(discs)], stdout=write_end, stderr=subprocess.DEVNULL, env=env,
                                 restore_signals=output != "pipe, SIGPIPE ignored")
        os.close(write_end)
        child.stdout = os.fdopen(read_end, "rb")
        for _ in range(after + 1):
            child.stdout.readline()
        stopped_at = time.monotonic()
        stopped_at = stop(child) or stopped_at
        child.wait()
        ended = time.monotonic() - stopped_at
        if not child.stdout.closed:
            child.stdout.close()
        return ended, child.returncode, wave_facts(wav)


def last_line_to_end(program, discs):
    env = silent_environment()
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
    print(f"{'stop':>16} {'to end (ms)':>12} {'ended by':>14} {'WAV bytes':>10} {'WAV s':>7} "
          f"{'RIFF size':>10} {'data size':>10} {'whole':>6}")
    for label, stop, output in STOPS:
        runs = [stopped_run(arguments.program, arguments.discs, arguments.after, stop, output)
                for _ in range(arguments.runs)]
        ended_by = {-run[1] if run[1] < 0 else -1000 - run[1] for run in runs}
        names = ",".join(signal.Signals(code).name if code > 0 else f"status {-code - 1000}"
                         for code in sorted(ended_by))
        print(f"{label:>16} {statistics.median(run[0] for run in runs) * 1e3:12.1f} {names:>14} "
              f"{statistics.median(run[2][0] for run in runs):10.0f} "
              f"{statistics.median(run[2][1] for run in runs):7.3f} "
              f"{statistics.median(run[2][3] for run in runs):10.0f} "
              f"{statistics.median(run[2][4] for run in runs):10.0f} "
              f"{sum(run[2][2] for run in runs)}/{len(runs):<4}")
    ends = [last_line_to_end(arguments.program, 3) for _ in range(arguments.runs)]
    print(f"\nnull backend, 3 discs: last move line to the end of the run, median "
          f"{statistics.median(ends) * 1e3:.1f} ms (the tone and its gap take {MOVE_MS} ms)")


if __name__ == "__main__":
    main()
