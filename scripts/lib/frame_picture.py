#!/usr/bin/python3
"""Draws a frame of `hanoi --show` as a terminal shows it, into a PNG.

    frame_picture.py PROGRAM DISCS MOVE COLUMNSxROWS PNG

Runs PROGRAM --show DISCS on a pseudo-terminal of that size, on OpenAL
Soft's null backend, and reads what it writes through a terminal emulator
(pyte) until the frame of move MOVE has come and nothing more for a while;
then ends the run, draws the emulator's cells into PNG with ImageMagick,
each glyph in the colour it had, the line and block characters as shapes
that meet from cell to cell and the others in DejaVu Sans Mono, and prints
the frame's rows as text, without the blank rows above its pegs.
"""

import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios

import pyte

CELL_WIDTH, CELL_HEIGHT = 10, 20
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
BACKGROUND = "#1d1f21"
INKS = {("default", False): "#c8c8c8", ("brown", True): "#ffd75f", ("cyan", False): "#5fd7ff",
        ("green", False): "#87d75f"}
QUIET_SECONDS = 0.05

# The line and block characters, as rectangles within a cell: left, top,
# right, bottom, in pixels from its top left corner, inclusive.
HALF = CELL_WIDTH // 2
MIDDLE = CELL_HEIGHT // 2
POST = (HALF - 1, 0, HALF, CELL_HEIGHT - 1)
BASE = (0, MIDDLE - 1, CELL_WIDTH - 1, MIDDLE)
SHAPES = {
    "█": [(0, 0, CELL_WIDTH - 1, CELL_HEIGHT - 1)],
    "▐": [(HALF, 0, CELL_WIDTH - 1, CELL_HEIGHT - 1)],
    "▌": [(0, 0, HALF - 1, CELL_HEIGHT - 1)],
    "│": [POST],
    "─": [BASE],
    "┴": [BASE, (HALF - 1, 0, HALF, MIDDLE)],
}


def frame_after(program, discs, move, columns, rows):
    """The emulator's screen once the frame of `move` has come whole."""
    environment = dict(os.environ, TERM="xterm", LC_ALL="C.UTF-8", ALSOFT_DRIVERS="null", ALSOFT_CONF="/dev/null")
    environment.pop("NO_COLOR", None)
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        os.execve(program, [program, "--show", str(discs)], environment)
    screen = pyte.Screen(columns, rows)
    stream = pyte.ByteStream(screen)
    counter = f"move {move} of "
    try:
        while True:
            ready, _, _ = select.select([master], [], [], QUIET_SECONDS)
            if ready:
                try:
                    stream.feed(os.read(master, 65536))
                except OSError:
                    sys.exit(f"{program} ended before the frame of move {move}")
            elif any(counter in line for line in screen.display):
                return screen
    finally:
        os.kill(pid, signal.SIGINT)
        os.waitpid(pid, 0)


def mvg_text(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def drawing_of(screen):
    """The screen as ImageMagick's vector graphics."""
    width, height = screen.columns * CELL_WIDTH, screen.lines * CELL_HEIGHT
    lines = [f"viewbox 0 0 {width} {height}", f"fill '{BACKGROUND}'", f"rectangle 0,0 {width - 1},{height - 1}",
             f"font {mvg_text(FONT)}", "font-size 16"]
    for row in range(screen.lines):
        for column in range(screen.columns):
            cell = screen.buffer[row][column]
            if cell.data == " ":
                continue
            left, top = column * CELL_WIDTH, row * CELL_HEIGHT
            lines.append(f"fill '{INKS.get((cell.fg, cell.bold), INKS[('default', False)])}'")
            if cell.data in SHAPES:
                for x0, y0, x1, y1 in SHAPES[cell.data]:
                    lines.append(f"rectangle {left + x0},{top + y0} {left + x1},{top + y1}")
            else:
                lines.append(f"text {left},{top + 15} {mvg_text(cell.data)}")
    return "\n".join(lines) + "\n"


def main(arguments):
    program, discs, move, size, png = arguments
    columns, rows = (int(part) for part in size.split("x"))
    screen = frame_after(program, int(discs), int(move), columns, rows)
    with tempfile.NamedTemporaryFile("w", suffix=".mvg", encoding="utf-8") as drawing:
        drawing.write(drawing_of(screen))
        drawing.flush()
        subprocess.run(["convert", "mvg:" + drawing.name, "-strip", "png:" + png], check=True)
    texts = [line.rstrip() for line in screen.display]
    first = next((row for row, text in enumerate(texts) if text), len(texts))
    print("\n".join(texts[first:]))


if __name__ == "__main__":
    main(sys.argv[1:])
