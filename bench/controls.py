#!/usr/bin/env python3
"""The player's controls against what they ask: the pace that --pace asks
beside the pace measured, and how soon a run that --from starts far into a
tall tower prints its first move.

For each pace it runs a few runs of enough moves to last about two seconds
(bounded by --to), on OpenAL Soft's silent null backend, timing the move
lines, and on its wave-file writer, finding the tones' onsets in the file;
it prints the medians of their mean intervals beside the pace asked, their
ratios, and the median standard deviation of the onsets' intervals. Then it times, over several runs,
the first move line of `hanoi --from 4000000000 --to 4000000002 32` and of
`hanoi --from 18446744073709551614 70` beside that of `hanoi 1`, which
starts at the first move, against the target of 50 ms.

    bench/controls.py [--program PATH] [--runs N]

Python 3 only, no packages.
"""

import argparse
import array
import os
import statistics
import subprocess
import struct
import sys
import tempfile
import time
from pathlib import Path

from program_pace import MOVE_MS
from program_runs import add_program_argument, require_program, silent_environment

PACES = [20, 50, MOVE_MS, 500, 1000]
RUN_SECONDS = 2.0
FIRST_LINE_TARGET_MS = 50.0
FAR_RUNS = [
    ["1"],
    ["--from", "4000000000", "--to", "4000000002", "32"],
    ["--from", "18446744073709551614", "70"],
]


def move_times(program, arguments):
    """The time of each move line of a run, and of its start."""
    started = time.monotonic()
    child = subprocess.Popen([program, *arguments], stdout=subprocess.PIPE, env=silent_environment())
    times = [time.monotonic() for line in child.stdout if line.startswith(b"Moving disc size ")]
    child.stdout.close()
    if child.wait() != 0:
        sys.exit(f"controls: {program} {' '.join(arguments)} ended with status {child.returncode}")
    return started, times


def onsets_on_the_wave_writer(program, arguments):
    """The onset of each tone of a run on OpenAL Soft's wave-file writer, in
    seconds: where the mix rises out of a silence of 2 ms or more."""
    with tempfile.TemporaryDirectory() as folder:
        recording = Path(folder) / "run.wav"
        configuration = Path(folder) / "alsoft.conf"
        configuration.write_text(f"[general]\ndrivers=wave\n[wave]\nfile={recording}\n")
        environment = dict(os.environ, ALSOFT_DRIVERS="wave", ALSOFT_CONF=str(configuration))
        subprocess.run([program, *arguments], stdout=subprocess.DEVNULL, env=environment, check=True)
        data = recording.read_bytes()
    at = data.index(b"fmt ")
    channels, rate = struct.unpack("<HI", data[at + 10:at + 16])
    bits = struct.unpack("<H", data[at + 22:at + 24])[0]
    samples = array.array("h" if bits == 16 else "f", data[data.index(b"data") + 8:])
    level = 0.006 * (32768 if bits == 16 else 1)
    onsets, quiet = [], rate
    for frame in range(len(samples) // channels):
        if max(abs(samples[frame * channels + c]) for c in range(channels)) > level:
            if quiet >= rate * 0.002:
                onsets.append(frame / rate)
            quiet = 0
        else:
            quiet += 1
    return onsets


def paced_run(move_ms):
    """The arguments of a run at `move_ms` a move, of about RUN_SECONDS."""
    moves = max(4, int(RUN_SECONDS * 1000 / move_ms))
    pace = [] if move_ms == MOVE_MS else ["--pace", str(move_ms)]
    return [*pace, "--to", str(moves), "20"]


def mean_interval_ms(times):
    return statistics.fmean((b - a) * 1e3 for a, b in zip(times, times[1:]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    add_program_argument(parser)
    parser.add_argument("--runs", type=int, default=5, help="runs to take the medians of (5)")
    arguments = parser.parse_args()
    require_program("controls", arguments.program)

    print(f"the pace: the move lines on the null backend and the onsets on the wave-file writer, "
          f"medians of {arguments.runs} runs")
    print(f"{'asked':>8} {'lines':>10} {'ratio':>8} {'onsets':>10} {'ratio':>8} {'onset SD':>9}\n"
          f"{'(ms)':>8} {'(ms)':>10} {'':>8} {'(ms)':>10} {'':>8} {'(ms)':>9}")
    for move_ms in PACES:
        run = paced_run(move_ms)
        lines = statistics.median(mean_interval_ms(move_times(arguments.program, run)[1])
                                  for _ in range(arguments.runs))
        intervals = []
        for _ in range(arguments.runs):
            onsets = onsets_on_the_wave_writer(arguments.program, run)
            intervals.append([(b - a) * 1e3 for a, b in zip(onsets, onsets[1:])])
        onset_mean = statistics.median(statistics.fmean(each) for each in intervals)
        onset_deviation = statistics.median(statistics.pstdev(each) for each in intervals)
        print(f"{move_ms:>8} {lines:>10.3f} {lines / move_ms:>8.4f} {onset_mean:>10.3f} "
              f"{onset_mean / move_ms:>8.4f} {onset_deviation:>9.3f}")

    print(f"\nthe first move line from the start of the process, medians of {arguments.runs} runs")
    for far in FAR_RUNS:
        firsts = []
        for _ in range(arguments.runs):
            started, times = move_times(arguments.program, far)
            firsts.append((times[0] - started) * 1e3)
        first = statistics.median(firsts)
        verdict = "met" if first <= FIRST_LINE_TARGET_MS else "MISSED"
        print(f"  hanoi {' '.join(far):<45} {first:7.2f} ms (target <= {FIRST_LINE_TARGET_MS:g} ms): {verdict}")


if __name__ == "__main__":
    main()
