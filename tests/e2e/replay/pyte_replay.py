#!/usr/bin/python3
"""Replays a recorded terminal stream into pyte and prints the screen after
every frame, in the form replay_test.cpp compares.

usage: pyte_replay.py COLS ROWS STREAM
STREAM holds frames, each a decimal byte count, a newline and the bytes.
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


def main():
    cols, rows, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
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
