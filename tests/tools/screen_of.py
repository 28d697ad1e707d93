#!/usr/bin/env python3
"""Shows what a terminal makes of bytes: a terminal emulator (pyte) fed them.

    screen_of.py COLUMNSxROWS:FILE...

For each argument in turn, the screen takes that size (kept as it is where
it has it already, resized otherwise, as a window is), is fed the bytes of
FILE, and is printed: a line "screen", its rows as text, and then one line
of marks for each row, a mark for each cell: "." plain, "M" bold yellow
(which pyte calls brown), "F" cyan, "T" green, "?" anything else.

The screen has xterm's alternate screen too (frames_seen.py, which shares
this file's pieces, looks at it).
"""

import copy
import sys

import pyte

MARKS = {("default", False): ".", ("brown", True): "M", ("cyan", False): "F", ("green", False): "T"}
ALTERNATE_SCREEN = 1049


class Terminal(pyte.Screen):
    """A pyte screen with xterm's alternate screen, private mode 1049, which
    pyte lacks: entered, it keeps the normal screen and its cursor aside and
    shows a clear one; left, it shows them again."""

    def __init__(self, columns, lines):
        super().__init__(columns, lines)
        self.normal = None

    def set_mode(self, *modes, **kwargs):
        super().set_mode(*modes, **kwargs)
        if kwargs.get("private") and ALTERNATE_SCREEN in modes and self.normal is None:
            self.normal = (copy.deepcopy(self.buffer), copy.copy(self.cursor))
            self.erase_in_display(2)

    def reset_mode(self, *modes, **kwargs):
        super().reset_mode(*modes, **kwargs)
        if kwargs.get("private") and ALTERNATE_SCREEN in modes and self.normal is not None:
            buffer, cursor = self.normal
            self.buffer = buffer
            self.cursor.x, self.cursor.y = cursor.x, cursor.y
            self.normal = None
            self.dirty.update(range(self.lines))


def marks_of(screen, row):
    cells = screen.buffer[row]
    return "".join(MARKS.get((cells[column].fg, cells[column].bold), "?") for column in range(screen.columns))


def print_screen(screen):
    print("screen")
    for line in screen.display:
        print(line)
    for row in range(screen.lines):
        print(marks_of(screen, row))


def screens_of(arguments):
    """Each SIZE:FILE argument in turn: the screen, at that size, and the
    bytes of FILE that it is to be fed."""
    screen = None
    for argument in arguments:
        size, path = argument.split(":", 1)
        columns, rows = (int(part) for part in size.split("x"))
        if screen is None:
            screen = Terminal(columns, rows)
        elif (screen.columns, screen.lines) != (columns, rows):
            screen.resize(rows, columns)
        with open(path, "rb") as bytes_file:
            yield screen, bytes_file.read()


def main(arguments):
    stream = None
    for screen, data in screens_of(arguments):
        if stream is None:
            stream = pyte.ByteStream(screen)
        stream.feed(data)
        print_screen(screen)


if __name__ == "__main__":
    main(sys.argv[1:])
