"""The open notch on GNOME's compositor (mutter, the notch through XWayland), as a GNOME user meets
it: the hot key is the desktop's own shortcut, which runs `halvane halvane://toggle` with the
startup id the desktop stamps with the time of the key press; a link is run from a terminal. A
notch opened either way takes the keys (what is typed lands in it), and a click on a terminal (a
Wayland one, foot, and an X one, xterm), a click on the bare desktop and Escape each close it;
the next word typed lands in the terminal clicked, or, after the desktop or Escape, in the one
that had the keys before. The pointer and the keys are mutter's own, driven through its remote
desktop (mutter_input.py), so they go where mutter sends a user's.

Under CI=true a session that can't start fails the check with its reason instead of skipping it.

usage: notch_on_mutter.py <halvane executable>
"""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_session import (MutterSession, Unavailable, ask_probe, read_text, run_tests,  # noqa: E402
                             start_for_class, x_window_pixels)

HALVANE = None
CENTRE = 960
# mutter places the first window (foot) at the top left; xterm asks for its place; the desktop
# shows below and between them.
FOOT_AT = (200, 200)
XTERM_AT = (1450, 700)
DESKTOP_AT = (900, 980)
RETURN, ESCAPE = 0xFF0D, 0xFF1B


class MutterHand:
    """The pointer and keyboard of mutter_input.py, run as the session's user."""

    def __init__(self, session):
        python = next((p for p in (sys.executable, "/usr/bin/python3")
                       if session.run([p, "-c", "import gi, dbus"]).returncode == 0), None)
        if python is None:
            raise Unavailable("no interpreter with python3-gi and python3-dbus for mutter's remote desktop")
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mutter_input.py")
        self.process = subprocess.Popen(session._command([python, script], session.session_env()),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        cwd=session.root, start_new_session=True)
        session.processes.append(self.process)
        if self.process.stdout.readline().strip() != "ready":
            raise Unavailable("mutter's remote desktop gave no input session")

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        assert answer == "ok", f"{command}: {answer}"

    def click(self, x, y):
        self.send("home")
        self.send(f"move {x} {y}")
        time.sleep(0.2)
        self.send("button 1")
        self.send("button 0")

    def key(self, keysym):
        self.send(f"key {keysym:#x} 1")
        self.send(f"key {keysym:#x} 0")
        time.sleep(0.02)

    def type(self, text):
        for c in text:
            self.key(RETURN if c == "\n" else ord(c))


def server_time():
    """The X server's clock now: XWayland counts milliseconds of the monotonic clock."""
    return int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000) & 0xFFFFFFFF


class NotchOnMutter(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.mutter = MutterSession()
        start_for_class(cls.mutter, cls.start)

    @classmethod
    def start(cls):
        m = cls.mutter
        cls.hand = MutterHand(m)
        for name in ("foot.txt", "xterm.txt"):
            m.make_file(name, "")
        m.spawn(["foot", "-W", "60x20", "-o", "colors.background=ffffff", "-o", "colors.foreground=000000",
                 "sh", "-c", "stty -echo; cat > $HOME/foot.txt"])
        m.spawn(["xterm", "-geometry", "60x20+1300+600", "-e", "sh", "-c", "stty -echo; cat > $HOME/xterm.txt"])
        cls.app, cls.app_log = m.start_app(HALVANE)
        cls.window = m.wait_for(cls.notch_window, timeout=30)
        assert cls.window, "no notch window at the top centre: " + read_text(cls.app_log)
        # A first key, which XWayland spends on taking the keymap of mutter's new keyboard.
        cls.hand.key(0xFFE1)

    @classmethod
    def tearDownClass(cls):
        cls.mutter.stop()

    @classmethod
    def notch_window(cls):
        found = cls.mutter.run(["xdotool", "search", "--onlyvisible", "--class", "halvane"])
        for window in found.stdout.split():
            out = cls.mutter.run(["xdotool", "getwindowgeometry", "--shell", window]).stdout
            g = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
            if g and int(g["Y"]) == 0 and int(g["X"]) + int(g["WIDTH"]) // 2 == CENTRE:
                return window
        return None

    # The notch's own picture across its top centre: the closed notch is dark in its top rows
    # only, the open panel below them too.
    def drawn(self):
        out = self.mutter.run(["xdotool", "getwindowgeometry", "--shell", self.window]).stdout
        mid = int(dict(line.split("=", 1) for line in out.splitlines() if "=" in line)["WIDTH"]) // 2
        points = [(mid, 8), (mid, 100), (mid - 200, 100), (mid + 200, 100)]
        return [a > 200 and max(rgb) < 80 for a, *rgb in x_window_pixels(self.mutter.env, self.window, points)]

    def closed(self):
        return self.drawn() == [True, False, False, False]

    def opened(self):
        return self.drawn() == [True] * 4

    def holds_keys(self):
        """Whether mutter has given the keys to the notch (it names the window on the root)."""
        return self.mutter.run(["xdotool", "getactivewindow"]).stdout.strip() == self.window

    def typed(self, name):
        return read_text(os.path.join(self.mutter.home, name))

    def lands(self, name, word):
        """Types `word` and a Return; whether it reached the terminal writing `name`."""
        self.hand.type(word + "\n")
        return self.mutter.wait_for(lambda: word in self.typed(name), timeout=5)

    def command_text(self):
        try:
            return ask_probe(self.mutter, "text commandField").get("text")
        except OSError:
            return None

    def hot_key(self):
        """The desktop's shortcut: the launch carries the startup id the desktop made as the key
        went down."""
        stamp = server_time()
        out = self.mutter.run([HALVANE, "halvane://toggle"],
                              env={"DESKTOP_STARTUP_ID": f"gsd-media-keys-{os.getpid()}-test-halvane-{stamp}_TIME{stamp}"})
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)

    def link(self):
        out = self.mutter.run([HALVANE, "halvane://open?tab=later"])
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)

    # Opened by the hot key or a link, the notch takes the keys; each way of closing it leaves them
    # where the user clicked.
    def test_open_notch_takes_the_keys_and_a_click_elsewhere_closes_it(self):
        ways = (
            ("hot key", self.hot_key, "foot", FOOT_AT, "foot.txt"),
            ("hot key", self.hot_key, "xterm", XTERM_AT, "xterm.txt"),
            ("hot key", self.hot_key, "desktop", DESKTOP_AT, "foot.txt"),
            ("hot key", self.hot_key, "Escape", None, "foot.txt"),
            ("link", self.link, "foot", FOOT_AT, "foot.txt"),
            ("link", self.link, "xterm", XTERM_AT, "xterm.txt"),
            ("link", self.link, "desktop", DESKTOP_AT, "foot.txt"),
            ("link", self.link, "Escape", None, "foot.txt"),
        )
        for n, (opening, open_notch, close, point, keeper) in enumerate(ways):
            with self.subTest(opening=opening, close=close):
                # foot has the keys, the notch is closed (also after a way that failed).
                self.mutter.run([HALVANE, "halvane://close"])
                self.hand.click(*FOOT_AT)
                self.assertTrue(self.mutter.wait_for(self.closed, timeout=5), "the notch isn't closed")
                self.assertTrue(self.lands("foot.txt", f"before{n}"), "foot doesn't have the keys")
                open_notch()
                self.assertTrue(self.mutter.wait_for(self.opened), f"the {opening} didn't open the notch")
                # The X side has the open notch's picture as soon as the app draws it; the user sees
                # it once mutter, busy or not, has caught up, and by then mutter has passed it the keys.
                self.assertTrue(self.mutter.wait_for(self.holds_keys, timeout=15),
                                "mutter didn't give the keys to the open notch")
                word = f"into{n}"
                self.hand.type(word)
                self.assertTrue(self.mutter.wait_for(lambda: self.command_text() == word, timeout=15),
                                f"what was typed didn't reach the open notch: {self.command_text()!r}")
                # Escape closes the command bar first.
                self.hand.key(ESCAPE)
                self.assertTrue(self.mutter.wait_for(lambda: self.command_text() is None, timeout=5),
                                "Escape didn't close the command bar")
                self.assertNotIn(word, self.typed("foot.txt"), "the open notch left the keys with foot")
                if point is None:
                    self.hand.key(ESCAPE)
                else:
                    self.hand.click(*point)
                self.assertTrue(self.mutter.wait_for(self.closed, timeout=5),
                                f"{close} didn't close the notch: {self.drawn()}")
                self.assertTrue(self.lands(keeper, f"after{n}"),
                                f"the word typed after {close} didn't reach {keeper}: {self.typed(keeper)!r}")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HALVANE = os.path.abspath(sys.argv.pop(1))
    run_tests(MutterSession, "the notch on GNOME", HALVANE, tools=("xdotool", "xterm", "foot"))
