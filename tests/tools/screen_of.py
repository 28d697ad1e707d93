#!/usr/bin/env python3
"""Shows what a terminal makes of bytes: a terminal emulator (pyte) fed them.

    screen_of.py COLUMNSxROWS:FILE...

For each argument in turn, the screen takes that size (kept as it is where
it has it already, resized otherwise, as a window is), is fed the bytes of
FILE, and is printed: a line "screen", its rows as text, and then one line
of marks for each row, a mark for each cell: "." plain, "M" bold yellow
(which pyte calls brown), "F" cyan, "T" green, "?" anything else.
"""

import sys

import pyte

MARKS = {("default", False): ".", ("brown", True): "M", ("cyan", False): "F", ("green", False): "T"}


def main(arguments):
    screen = None
    stream = None
    for argument in arguments:
        size, path = argument.split(":", 1)
        columns, rows = (int(part) for part in size.split("x"))
        if screen is None:
            screen = pyte.Screen(columns, rows)
            stream = pyte.ByteStream(screen)
        elif (screen.columns, screen.lines) != (columns, rows):
            screen.resize(rows, columns)
        with open(path, "rb") as bytes_file:
            stream.feed(bytes_file.read())
        print("screen")
        for line in screen.display:
            print(line)
        for row in range(rows):
            cells = screen.buffer[row]
            print("".join(MARKS.get((cells[column].fg, cells[column].bold), "?") for column in range(columns)))


if __name__ == "__main__":
    main(sys.argv[1:])
