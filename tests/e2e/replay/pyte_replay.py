#!/usr/bin/python3
"""Replays a recorded terminal stream into pyte and prints the screen after
every frame, in the form replay_test.cpp compares.

usage: pyte_replay.py COLS ROWS STREAM [ascii-rep]
STREAM holds frames, each a decimal byte count, a newline and the bytes.
pyte has no REP (CSI n b); with ascii-rep it repeats an ASCII character and
does nothing after any other, as tmux up to 3.4 does.
"""
import sys

import pyte

NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]


def colour(c):
    if c == "default":
        return "d"
    if c in NAMES:
        return "p%d" % NAMES.index(c)
    return "#" + c.lower()


def dump(screen, number):
    cur = screen.cursor
    where = "hidden" if cur.hidden else "%d %d" % (cur.y + 1, cur.x + 1)
    print("frame %d cursor %s" % (number, where))
    for y in range(screen.lines):
        line = screen.buffer[y]
        cells = []
        for x in range(screen.columns):
            ch = line[x]
            data = ch.data if ch.data else " "
            flags = ("b" if ch.bold else "") + ("r" if ch.reverse else "")
            cells.append("%04X/%s/%s/%s" % (ord(data[0]), colour(ch.fg), colour(ch.bg), flags or "-"))
        print(" ".join(cells))


class AsciiRepScreen(pyte.Screen):
    last = None

    def draw(self, data):
        super().draw(data)
        if data:
            self.last = data[-1]

    def repeat_last(self, count=1, *args, **kwargs):
        if self.last is not None and ord(self.last) < 128:
            super().draw(self.last * max(count, 1))


class AsciiRepStream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat_last")
    events = pyte.ByteStream.events | {"repeat_last"}


def main():
    cols, rows, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    if len(sys.argv) > 4 and sys.argv[4] == "ascii-rep":
        screen = AsciiRepScreen(cols, rows)
        stream = AsciiRepStream(screen)
    else:
        screen = pyte.Screen(cols, rows)
        stream = pyte.ByteStream(screen)
    data = open(path, "rb").read()
    at, number = 0, 0
    while at < len(data):
        end = data.index(b"\n", at)
        length = int(data[at:end])
        stream.feed(data[end + 1:end + 1 + length])
        at = end + 1 + length
        dump(screen, number)
        number += 1


main()
