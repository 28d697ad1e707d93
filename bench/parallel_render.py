#!/usr/bin/env python3
"""How fast hanoi renders on one core and on several, against the plain C
float renderer and against cat, as ratios taken in one run.

Three comparisons, each a pair of commands run in turn, --runs times, the
files going to --folder (a folder in memory by default, /dev/shm, which
keeps the disk's own noise out) and removed after each run:

- on one core (the first processor of --cores): `hanoi --render FILE 12`,
  which then mixes on one thread, against `plain_hanoi --render-float FILE
  12`; target: at most 1.05 times its median wall time. The two files must
  be the same byte for byte.
- a 14-disc WAV render on the --cores processors (8 by default) against the
  same render on one of them; target: at least 5 times faster.
- a 12-disc WAV render on the --cores processors against `cat` writing a
  file of the same size to the same folder; target: at most 2 times cat's
  median wall time.

Then the peak resident memory of a 16-disc WAV render on those processors
(one run; 1.9 GB in --folder for a while); target: at most 100 MB.

    bench/parallel_render.py [--program PATH] [--yardstick PATH] [--runs N]
                             [--cores N] [--folder DIR] [--memory-discs N]

The machine may be shared: the ratios hold for one run on one machine at one
time, and the targets on several cores may be out of reach under others'
load. Python 3 only, no packages; Linux.
"""

import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from program_runs import render_parser, require_yardstick, timed_run

ONE_CORE_TARGET = 1.05  # the program's wall time over the plain C float renderer's
SPEED_UP_TARGET = 5.0  # one core's wall time over several cores'
CAT_TARGET = 2.0  # several cores' wall time over cat's
MEMORY_TARGET_MB = 100.0


def timed_cat(source, target):
    """The wall seconds that cat takes to write `source` into `target`."""
    start = time.perf_counter()
    with open(target, "wb") as out:
        subprocess.run(["cat", str(source)], stdout=out, check=True)
    seconds = time.perf_counter() - start
    os.unlink(target)
    return seconds


def in_turn(runs, first, second):
    """The wall seconds of `first` and of `second`, each run `runs` times in
    turn with the other; each is a function that runs once and gives them."""
    firsts, seconds = [], []
    for _ in range(runs):
        firsts.append(first())
        seconds.append(second())
    return statistics.median(firsts), statistics.median(seconds)


def render(program, folder, name, discs, cpus, option="--render", keep=False):
    """One render's wall seconds and peak memory; the file goes unless kept."""
    path = Path(folder) / name
    measured = timed_run([program, option, str(path), str(discs)], cpus)
    if not keep:
        path.unlink()
    return measured


def main():
    parser = render_parser(__doc__)
    parser.add_argument("--cores", type=int, default=8, help="the processors of the runs on several cores")
    parser.add_argument("--folder", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    parser.add_argument("--memory-discs", type=int, default=16, help="the discs of the memory's run; 0 for none")
    arguments = parser.parse_args()
    require_yardstick("parallel_render.py", arguments.yardstick)
    if not arguments.yardstick:
        sys.exit("parallel_render.py: the plain C float renderer is the yardstick of one core")
    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) < arguments.cores:
        sys.exit(f"parallel_render.py: {arguments.cores} processors asked, {len(allowed)} allowed")
    one = {allowed[0]}
    several = set(allowed[:arguments.cores])
    program, yardstick, runs = arguments.program, arguments.yardstick, arguments.runs
    verdicts = []
    started = time.strftime("%Y-%m-%d %H:%M:%S %Z")
    with tempfile.TemporaryDirectory(dir=arguments.folder) as folder:
        # The same file as the yardstick's, first.
        render(program, folder, "ours.wav", 12, one, keep=True)
        render(yardstick, folder, "plain.wav", 12, one, "--render-float", keep=True)
        if not filecmp.cmp(Path(folder) / "ours.wav", Path(folder) / "plain.wav", shallow=False):
            sys.exit("parallel_render.py: the program and the plain C float renderer made different files")
        (Path(folder) / "plain.wav").unlink()

        ours, plain = in_turn(runs, lambda: render(program, folder, "a.wav", 12, one)[0],
                              lambda: render(yardstick, folder, "b.wav", 12, one, "--render-float")[0])
        print(f"12 discs on 1 core: {ours:.3f} s, plain C float {plain:.3f} s: {ours / plain:.3f}x")
        verdicts.append((f"1 core, 12 discs: {ours / plain:.3f} times the plain C float renderer's wall time",
                         ours / plain <= ONE_CORE_TARGET))

        alone, spread = in_turn(runs, lambda: render(program, folder, "a.wav", 14, one)[0],
                                lambda: render(program, folder, "b.wav", 14, several)[0])
        print(f"14 discs on 1 core: {alone:.3f} s, on {len(several)}: {spread:.3f} s: {alone / spread:.2f}x faster")
        verdicts.append((f"{len(several)} cores, 14 discs: {alone / spread:.2f} times faster than 1",
                         alone / spread >= SPEED_UP_TARGET))

        spread, cat = in_turn(runs, lambda: render(program, folder, "a.wav", 12, several)[0],
                              lambda: timed_cat(Path(folder) / "ours.wav", Path(folder) / "copy.wav"))
        size_mb = (Path(folder) / "ours.wav").stat().st_size / 1e6
        print(f"12 discs on {len(several)} cores: {spread:.3f} s, cat of {size_mb:.0f} MB {cat:.3f} s: "
              f"{spread / cat:.2f}x")
        verdicts.append((f"{len(several)} cores, 12 discs: {spread / cat:.2f} times cat's wall time",
                         spread / cat <= CAT_TARGET))
        (Path(folder) / "ours.wav").unlink()

        if arguments.memory_discs > 0:
            need = (2**arguments.memory_discs) * 7320 * 4
            if shutil.disk_usage(folder).free < need:
                print(f"no room for the {arguments.memory_discs}-disc render's memory run")
            else:
                _, peak = render(program, folder, "a.wav", arguments.memory_discs, several)
                print(f"{arguments.memory_discs} discs on {len(several)} cores: peak RSS {peak:.1f} MB")
                verdicts.append((f"{len(several)} cores, {arguments.memory_discs} discs: peak {peak:.1f} MB",
                                 peak <= MEMORY_TARGET_MB))
    print(f"\nmedians of {runs} runs each, in turn, from {started}; processors {sorted(several)}")
    for text, met in verdicts:
        print(f"{'met' if met else 'MISSED':>6}  {text}")


if __name__ == "__main__":
    main()
