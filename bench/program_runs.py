"""What the benchmarks' scripts share about the runs they time: OpenAL Soft's
silent backend, which they run the program on, and the plain C yardstick that
two of them run beside it."""

import os
import sys
from pathlib import Path

_ROOT = Path(__file__).resolve().parent.parent


def silent_environment():
    """This process's environment with OpenAL Soft's null backend, and no
    configuration file of the user's to choose another."""
    return dict(os.environ, ALSOFT_DRIVERS="null", ALSOFT_CONF="/dev/null")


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
