#!/usr/bin/env python3
"""How closely hanoi keeps its pace of one move per 166 ms, and what it costs.

Runs the program several times on OpenAL Soft's silent null backend and
prints, per run and as medians: the time from starting the process to its
first move line, the mean and the largest interval between move lines, the
mean overhead per move beyond the 166 ms of its two sleeps (125 ms of tone,
41 ms of gap), CPU time as a share of wall time, and peak resident memory.
In turn with each run it runs the plain C yardstick (plain_hanoi.c, built
with the benchmarks), which makes the same OpenAL calls with the same sleeps
and nothing else, and prints its medians and each of the program's as a
multiple of the yardstick's. Then it shows that memory stays flat however many
moves a run makes: the growth of the resident size from the first to the last
move line of each run, and the peak of a run of one move beside that of a run
of many.

    bench/pace.py [--program PATH] [--yardstick PATH] [--runs N] [--discs N] [--flat-discs FEW,MANY]

Python 3 only, no packages; Linux only (it reads /proc and uses wait4).
"""

import argparse
import os
import statistics
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

from program_pace import MOVE_MS
from program_runs import add_yardstick_argument, require_yardstick, silent_environment


# Figure name, column heading, unit, target (None for none), the most that
# the program's figure may be as a multiple of the yardstick's (None for no
# such target), and format.
FIGURES = [
    # The first move comes after the wait for the output to play, a mix or
    # two on the null backend (the guide, "On a sound server").
    ("first move", "first", "ms", 40.0, 1.0, "{:8.2f}"),
    ("mean interval", "mean", "ms", None, None, "{:8.3f}"),
    ("largest interval", "largest", "ms", None, None, "{:8.3f}"),
    ("overhead per move", "overhead", "ms", 0.3, None, "{:8.3f}"),
    ("CPU / wall", "CPU", "%", 3.0, 1.0, "{:8.2f}"),
    ("peak RSS", "peak", "MiB", 16.0, 1.0, "{:8.2f}"),
    ("RSS growth", "growth", "KiB", None, None, "{:8.0f}"),
]


@dataclass
class Run:
    started: float
    ended: float = 0.0
    cpu_seconds: float = 0.0
    move_times: list = field(default_factory=list)
    resident_kib: list = field(default_factory=list)  # at each move line
    peak_kib: int = 0                                  # at the last move line


def read_memory_kib(pid):
    """The process's resident size now and its peak since exec, in KiB. The
    peak comes from /proc rather than wait4's ru_maxrss, which would also count
    this Python process's size, carried into the child by fork across exec."""
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            fields[name] = int(value.split()[0]) if name in ("VmRSS", "VmHWM") else None
    return fields["VmRSS"], fields["VmHWM"]


def run_once(program, discs):
    """Runs the program once, timing each move line as it arrives."""
    environment = silent_environment()
    run = Run(started=time.monotonic())
    child = subprocess.Popen([program, str(discs)], stdout=subprocess.PIPE, env=environment)
    for line in child.stdout:
        if line.startswith(b"Moving disc size "):
            run.move_times.append(time.monotonic())
            resident, run.peak_kib = read_memory_kib(child.pid)
            run.resident_kib.append(resident)
    _, status, usage = os.wait4(child.pid, 0)
    run.ended = time.monotonic()
    run.cpu_seconds = usage.ru_utime + usage.ru_stime
    child.returncode = os.waitstatus_to_exitcode(status)
    child.stdout.close()
    expected_moves = 2**discs - 1
    if child.returncode != 0 or len(run.move_times) != expected_moves:
        sys.exit(f"pace: {program} {discs} ended with status {child.returncode} "
                 f"after {len(run.move_times)} of {expected_moves} moves")
    return run


def figures_of(run):
    intervals_ms = [(b - a) * 1e3 for a, b in zip(run.move_times, run.move_times[1:])]
    mean_interval = statistics.fmean(intervals_ms)
    return {
        "first move": (run.move_times[0] - run.started) * 1e3,
        "mean interval": mean_interval,
        "largest interval": max(intervals_ms),
        "overhead per move": mean_interval - MOVE_MS,
        "CPU / wall": run.cpu_seconds / (run.ended - run.started) * 100,
        "peak RSS": run.peak_kib / 1024,
        "RSS growth": run.resident_kib[-1] - run.resident_kib[0],
    }


def medians_of(runs):
    return {name: statistics.median(run[name] for run in runs) for name, *_ in FIGURES}


def print_header():
    headings = " ".join(f"{heading:>8}" for _, heading, *_ in FIGURES)
    units = " ".join(f"{'(' + unit + ')':>8}" for _, _, unit, *_ in FIGURES)
    print(f"{'run':>8} {headings}\n{'':>8} {units}")


def print_row(label, figures):
    cells = " ".join(style.format(figures[name]) for name, *_, style in FIGURES)
    print(f"{label:>8} {cells}")


def shown_against(value, target, style):
    """The value as the style shows it, with as many more decimals as it takes
    for the shown value to meet or miss the target as the value itself does:
    0.3004 against 0.3, not 0.300."""
    shown = style.format(value).strip()
    decimals = len(shown.partition(".")[2])
    while (float(shown) <= target) != (value <= target) and decimals < 15:
        decimals += 1
        shown = f"{value:.{decimals}f}"
    return shown


def print_ratios(medians, plain_medians):
    """Each of the program's medians as a multiple of the yardstick's."""
    cells = " ".join(f"{medians[name] / plain_medians[name]:7.2f}x" if plain_medians[name] else f"{'':>8}"
                     for name, *_ in FIGURES)
    print(f"{'ratio':>8} {cells}")


def print_against_targets(medians, plain_medians):
    print("\nmedians against the targets:")
    for name, _, unit, target, most_ratio, style in FIGURES:
        if target is not None:
            verdict = "met" if medians[name] <= target else "MISSED"
            print(f"  {name:<18} {shown_against(medians[name], target, style):>8} {unit:<3} "
                  f"(target <= {target:g} {unit}): {verdict}")
        if most_ratio is not None and plain_medians:
            ratio = medians[name] / plain_medians[name]
            verdict = "met" if ratio <= most_ratio else "MISSED"
            print(f"  {name:<18} {ratio:>8.3f} x   (target <= {most_ratio:g} x the plain C run's): {verdict}")


def print_flatness(program, few, many):
    few_peak, many_peak = (run_once(program, discs).peak_kib for discs in (few, many))
    print(f"\npeak RSS over {2**few - 1} move(s): {few_peak / 1024:.2f} MiB; "
          f"over {2**many - 1} moves: {many_peak / 1024:.2f} MiB; "
          f"difference {many_peak - few_peak:+d} KiB")


def main():
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", default=str(root / "build" / "hanoi"),
                        help="the hanoi binary (default: build/hanoi)")
    add_yardstick_argument(parser)
    parser.add_argument("--runs", type=int, default=5, help="runs to take the medians of (5)")
    parser.add_argument("--discs", type=int, default=5, help="discs per run (5: 31 moves)")
    parser.add_argument("--flat-discs", default="1,7",
                        help="two disc counts whose peak RSS is compared (1,7); empty to skip")
    arguments = parser.parse_args()
    if arguments.discs < 2 or arguments.runs < 1:
        parser.error("a run needs at least 2 discs, and there must be at least one run")
    if not os.access(arguments.program, os.X_OK):
        sys.exit(f"pace: no program at {arguments.program}; build it first (scripts/run 0)")
    require_yardstick("pace", arguments.yardstick)

    print(f"{arguments.program} {arguments.discs}: {2**arguments.discs - 1} moves per run, "
          f"{MOVE_MS} ms of sleeping per move, OpenAL Soft null backend")
    print_header()
    runs, plain_runs = [], []
    for number in range(1, arguments.runs + 1):
        runs.append(figures_of(run_once(arguments.program, arguments.discs)))
        print_row(str(number), runs[-1])
        if arguments.yardstick:
            plain_runs.append(figures_of(run_once(arguments.yardstick, arguments.discs)))
    medians = medians_of(runs)
    print_row("median", medians)
    plain_medians = {}
    if plain_runs:
        plain_medians = medians_of(plain_runs)
        print_row("plain C", plain_medians)
        print_ratios(medians, plain_medians)
    print_against_targets(medians, plain_medians)
    if arguments.flat_discs:
        few, many = (int(count) for count in arguments.flat_discs.split(","))
        print_flatness(arguments.program, few, many)


if __name__ == "__main__":
    main()
