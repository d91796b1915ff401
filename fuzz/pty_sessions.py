#!/usr/bin/env python3
"""Random sessions of the real program on a pseudo-terminal, each ended by
closing the terminal (a hang-up) at a random moment: while it starts, while
keys arrive, in the editor, while it ends. Counts how the sessions ended: in
order (exit status 0) or killed by a signal, and checks that no temporary
file of a save was left behind.

    fuzz/pty_sessions.py BINARY [SESSIONS] [SEED]
"""
import collections
import fcntl
import os
import pty
import random
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

KEYS = [b"\x1b", b"\r", b"\t", b"\x1b[A", b"\x1b[B", b"\x1b[C", b"\x1b[D", b"\x1b[5~", b"\x1b[6~",
        b"\x1bOP", b"\x1bOQ", b"m", b"n", b"a", b"1", b"3", b"x", b"q", b"Hallo ", b"\x0b", b"w",
        b"\x1bd", b"\x1bw", b"\x1bx", b"\x0e", b"\x18", b" ", b"\x7f", b"\x1a", b"\x03", b"\x1c"]


def keys(rng):
    """A key, or now and then a few random bytes."""
    if rng.random() < 0.1:
        return bytes(rng.randrange(256) for _ in range(rng.randrange(1, 8)))
    return rng.choice(KEYS)


def session(binary, rng, root):
    home = os.path.join(root, "home")
    os.makedirs(home, exist_ok=True)
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "GEDAN_HOME": home,
               "XDG_DATA_HOME": os.path.join(root, "xdg"), "XDG_STATE_HOME": os.path.join(root, "state"),
               "HOME": root, "GEDAN_SOUND": "off", "ESCDELAY": "10"}
        os.execve(binary, [binary] + (["/m"] if rng.random() < 0.1 else []), env)
    start = time.monotonic()
    end = start + rng.uniform(0.0, 1.5)
    # Keys only once the program shows something, as a person types; the
    # hang-up may come at any moment, before that too.
    shown = False
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], rng.uniform(0.0, 0.05))
        if r:
            try:
                if os.read(fd, 65536):
                    shown = True
            except OSError:
                break
        if not shown:
            continue
        try:
            os.write(fd, keys(rng))
        except OSError:
            break
    os.close(fd)  # the hang-up
    deadline = time.monotonic() + 10
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            return "hung", []
        time.sleep(0.01)
    temps = [n for n in os.listdir(home) if n.startswith(".gedan-")]
    if os.WIFSIGNALED(status):
        when = "before the first screen" if not shown else "after the first screen"
        return "signal %s %s" % (signal.Signals(os.WTERMSIG(status)).name, when), temps
    return "exit %d" % os.WEXITSTATUS(status), temps


def main():
    binary = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    ends = collections.Counter()
    left = 0
    for _ in range(count):
        root = tempfile.mkdtemp(prefix="gedan-pty-")
        try:
            how, temps = session(binary, rng, root)
        finally:
            shutil.rmtree(root, ignore_errors=True)
        ends[how] += 1
        left += len(temps)
    for how, n in sorted(ends.items()):
        print("%-45s %d" % (how, n))
    print("temporary files left: %d" % left)
    return 0 if set(ends) == {"exit 0"} and left == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
