#!/usr/bin/env python3
"""Says which frames a terminal showed at some moment as it was fed bytes:
a terminal emulator (pyte, as screen_of.py has it) fed what a program wrote
on a terminal, a piece at a time.

    frames_seen.py FRAMES COLUMNSxROWS:FILE...

FRAMES holds the frames to look for, each a line "frame NAME COLUMNSxROWS",
then its rows as text and then its rows' marks (as screen_of.py prints
them), one line each; an empty line in place of a row's text and of its
marks leaves that row out of the comparison. The files are what the program
wrote, one after the other, each at the size before it (a window resized in
between); each is fed in pieces that end where an escape sequence begins,
and after each piece the screen is held against the frames not seen yet at
its size.

Prints "seen NAME" for each frame that the screen showed, in the order it
first did; then "end", the last screen as screen_of.py prints it, and two
lines: "cursor shown" or "cursor hidden", and "normal screen" or
"alternate screen".
"""

import re
import sys

import pyte

import screen_of


def read_frames(path):
    frames = []
    with open(path, encoding="utf-8") as frames_file:
        lines = frames_file.read().split("\n")
    at = 0
    while at < len(lines) and lines[at].startswith("frame "):
        _, name, size = lines[at].split(" ")
        columns, rows = (int(part) for part in size.split("x"))
        texts = lines[at + 1 : at + 1 + rows]
        marks = lines[at + 1 + rows : at + 1 + 2 * rows]
        compared = [(row, texts[row], marks[row]) for row in range(rows) if texts[row]]
        frames.append({"name": name, "size": (columns, rows), "rows": compared})
        at += 1 + 2 * rows
    return frames


class Rows:
    """The screen's rows as text and as marks, worked out again only where
    pyte marked them changed."""

    def __init__(self, screen):
        self.screen = screen
        self.texts = []
        self.marks = []
        self.size = None

    def update(self):
        screen = self.screen
        if self.size != (screen.columns, screen.lines):
            self.size = (screen.columns, screen.lines)
            self.texts = [""] * screen.lines
            self.marks = [""] * screen.lines
            screen.dirty.update(range(screen.lines))
        for row in screen.dirty:
            if row < screen.lines:
                line = screen.buffer[row]
                self.texts[row] = "".join(line[column].data for column in range(screen.columns))
                self.marks[row] = screen_of.marks_of(screen, row)
        screen.dirty.clear()

    def show(self, frame):
        # The rows of text at the bottom tell frames apart first.
        compared = frame["rows"]
        return all(self.texts[row] == text for row, text, _ in reversed(compared)) and all(
            self.marks[row] == marks for row, _, marks in compared
        )


def main(arguments):
    frames = read_frames(arguments[0])
    stream = None
    screen = None
    rows = None
    for screen, data in screen_of.screens_of(arguments[1:]):
        if stream is None:
            stream = pyte.ByteStream(screen)
            rows = Rows(screen)
        size = (screen.columns, screen.lines)
        # With no frame to look for, only the last screen matters.
        for piece in re.split(b"(?=\x1b)", data) if frames else [data]:
            stream.feed(piece)
            rows.update()
            for frame in frames:
                if "seen" not in frame and frame["size"] == size and rows.show(frame):
                    frame["seen"] = True
                    print("seen", frame["name"])
    print("end")
    if screen is not None:
        screen_of.print_screen(screen)
        print("cursor hidden" if screen.cursor.hidden else "cursor shown")
        print("normal screen" if screen.normal is None else "alternate screen")


if __name__ == "__main__":
    main(sys.argv[1:])
