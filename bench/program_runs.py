"""What the benchmarks' scripts share about the runs they time: OpenAL Soft's
silent backend, which they run the program on, and the plain C yardstick that
two of them run beside it."""

import argparse
import os
import subprocess
import sys
import time
from pathlib import Path

_ROOT = Path(__file__).resolve().parent.parent


def silent_environment():
    """This process's environment with OpenAL Soft's null backend, and no
    configuration file of the user's to choose another."""
    return dict(os.environ, ALSOFT_DRIVERS="null", ALSOFT_CONF="/dev/null")


def timed_run(command, cpus=None):
    """The wall seconds and the peak resident memory, in MB, of `command` on
    the null backend, on the processors `cpus` where it is given. Standard
    output is thrown away and standard error read rather than inherited, so
    that no status line is drawn on the terminal; it is shown where the
    command fails."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               env=silent_environment(),
                               preexec_fn=(lambda: os.sched_setaffinity(0, cpus)) if cpus else None)
    errors = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(map(str, command))} failed with status {status}:\n{errors.decode(errors='replace')}")
    # ru_maxrss is in kilobytes on Linux.
    return seconds, usage.ru_maxrss / 1024.0


def render_parser(doc):
    """The command line of a render's benchmark described by `doc`: the
    program, its yardstick and the runs of each case."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    add_program_argument(parser)
    add_yardstick_argument(parser)
    parser.add_argument("--runs", type=int, default=5, help="runs of each case, of which the median counts")
    return parser


def add_program_argument(parser):
    parser.add_argument("--program", default=str(_ROOT / "build" / "hanoi"),
                        help="the hanoi binary (default: build/hanoi)")


def require_program(script, program):
    """Ends `script` where `program` names no program that is there."""
    if not os.access(program, os.X_OK):
        sys.exit(f"{script}: no program at {program}; build it first (scripts/run 0)")


def add_yardstick_argument(parser):
    parser.add_argument("--yardstick", default=str(_ROOT / "build" / "bench" / "plain_hanoi"),
                        help="the plain C run (default: build/bench/plain_hanoi); empty for none")


def require_yardstick(script, yardstick):
    """Ends `script` where `yardstick` names a program that is not there."""
    if yardstick and not os.access(yardstick, os.X_OK):
        sys.exit(f"{script}: no yardstick at {yardstick}: build the benchmarks "
                 "(-DHANOI_BUILD_BENCHMARKS=ON), or pass --yardstick ''")
