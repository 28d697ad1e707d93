#!/usr/bin/env python3
"""How fast hanoi renders a run into a sound file, in how much memory, and
against the same run in plain C.

For 8, 12 and 16 discs, in WAV and FLAC, runs `hanoi --jobs 1 --render FILE DISCS`
with its output thrown away and prints the median wall time, the speed as a
multiple of real time (the run's sound, 2^n - 1 moves of 166 ms, over the
wall time) and the peak resident memory of the process, against the targets:
at least 300 times real time for WAV, and under 20 MB at 16 discs whatever
the format. Beside each WAV render, in turn with it, it runs the plain C
yardstick (plain_hanoi.c, built with the benchmarks) on the same command
line (its float mix, --render-float), checks that the two files are the
same byte for byte, and prints the
yardstick's median wall time and the program's as a multiple of it, against
the target of at most 1.05. The files go into a temporary folder and are
removed after each run; a 16-disc WAV file takes 1.9 GB there for a while.

    bench/render.py [--program PATH] [--yardstick PATH] [--runs N] [--discs 8,12,16]
                    [--formats wav,flac] [--folder DIR] [--jobs N]

bench/parallel_render.py measures the render on several threads.

Python 3 only, no packages; Linux and other POSIX systems.
"""

import filecmp
import statistics
import sys
import tempfile
from pathlib import Path

from program_pace import MOVE_MS
from program_runs import render_parser, require_yardstick, timed_run

MOVE_SECONDS = MOVE_MS / 1000
SPEED_TARGET = 300.0  # times real time, for WAV
MEMORY_TARGET_MB = 20.0  # at 16 discs
RATIO_TARGET = 1.05  # the program's wall time over the yardstick's


def one_render(program, path, discs, option=("--render",)):
    """The wall seconds and the peak resident memory, in MB, of one render."""
    return timed_run([program, *option, str(path), str(discs)])


def renders_in_turn(program, jobs, yardstick, folder, discs, extension, runs):
    """The program's runs and, where there is a yardstick, its own, one after
    the other; the first pair's files must be the same."""
    ours, plain = [], []
    for run in range(runs):
        path = Path(folder) / f"run.{extension}"
        ours.append(one_render(program, path, discs, ("--jobs", str(jobs), "--render")))
        if yardstick:
            plain_path = Path(folder) / f"plain.{extension}"
            plain.append(one_render(yardstick, plain_path, discs, ("--render-float",)))
            if run == 0 and not filecmp.cmp(path, plain_path, shallow=False):
                sys.exit(f"render.py: {program} and {yardstick} rendered {discs} discs into different files")
            plain_path.unlink()
        path.unlink()
    return ours, plain


def main():
    parser = render_parser(__doc__)
    parser.add_argument("--discs", default="8,12,16")
    parser.add_argument("--formats", default="wav,flac")
    parser.add_argument("--folder", default=None, help="where the files go for a while (default: the system's)")
    parser.add_argument("--jobs", type=int, default=1, help="the threads that the program mixes on (default 1)")
    arguments = parser.parse_args()
    require_yardstick("render.py", arguments.yardstick)

    print(f"{'discs':>5} {'format':>6} {'sound':>10} {'wall':>9} {'speed':>10} {'peak RSS':>9} "
          f"{'plain C':>9} {'ratio':>6}")
    verdicts = []
    with tempfile.TemporaryDirectory(dir=arguments.folder) as folder:
        for discs in (int(d) for d in arguments.discs.split(",")):
            for extension in arguments.formats.split(","):
                yardstick = arguments.yardstick if extension == "wav" else ""
                ours, plain = renders_in_turn(arguments.program, arguments.jobs, yardstick, folder, discs,
                                              extension, arguments.runs)
                wall = statistics.median(seconds for seconds, _ in ours)
                peak = max(memory for _, memory in ours)
                sound = (2**discs - 1) * MOVE_SECONDS
                speed = sound / wall
                against = ""
                if plain:
                    plain_wall = statistics.median(seconds for seconds, _ in plain)
                    ratio = wall / plain_wall
                    against = f" {plain_wall:>8.3f}s {ratio:>6.3f}"
                    verdicts.append((f"{discs} discs, WAV: {ratio:.3f} times the plain C render's wall time",
                                     ratio <= RATIO_TARGET))
                print(f"{discs:>5} {extension:>6} {sound:>9.1f}s {wall:>8.3f}s {speed:>9.0f}x {peak:>7.1f}MB"
                      f"{against}", flush=True)
                if extension == "wav":
                    verdicts.append((f"{discs} discs, WAV: {speed:.0f}x real time", speed >= SPEED_TARGET))
                if discs == 16:
                    verdicts.append((f"16 discs, {extension}: peak {peak:.1f} MB", peak < MEMORY_TARGET_MB))
    print(f"\nmedian of {arguments.runs} runs each, the plain C render's in turn with the program's; "
          "peak RSS is the largest of them")
    for text, met in verdicts:
        print(f"{'met' if met else 'MISSED':>6}  {text}")


if __name__ == "__main__":
    main()
