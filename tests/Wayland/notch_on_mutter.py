"""The open notch on GNOME's compositor (mutter, the notch through XWayland), as a GNOME user meets
it: the hot key is the desktop's own shortcut, which runs `halvane halvane://toggle` with the
startup id the desktop stamps with the time of the key press; a link is run from a terminal. A
notch opened either way takes the keys (what is typed lands in it), and a click on a terminal (a
Wayland one, foot, and an X one, xterm), a click on the bare desktop and Escape each close it;
the next word typed lands in the terminal clicked, or, after the desktop or Escape, in the one
that had the keys before. The pointer and the keys are mutter's own, driven through its remote
desktop (mutter_input.py), so they go where mutter sends a user's.
A click beside the closed notch, where the open panel would be, reaches the terminal under it;
and mutter's log has no complaint of what the app asked of it.

Under CI=true a session that can't start fails the check with its reason instead of skipping it.

usage: notch_on_mutter.py <halvane executable>
"""

import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_session import (MutterSession, Unavailable, ask_probe, compositor_warnings, read_text,  # noqa: E402
                             run_tests, start_for_class, x_screen_pixels)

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

    # The pauses below pace the hand as a user's moves: they decide no result. Mutter tells nothing
    # of where its pointer is or which window took a key, and each check waits for what the click
    # or the keys did (a window's focus, a word in a file, the notch's state).
    def click(self, x, y):
        self.send("home")
        self.send(f"move {x} {y}")
        time.sleep(0.2)  # the pointer at rest before the press
        self.send("button 1")
        self.send("button 0")

    def key(self, keysym):
        self.send(f"key {keysym:#x} 1")
        self.send(f"key {keysym:#x} 0")
        time.sleep(0.02)  # a typist's pace, key by key

    def type(self, text):
        for c in text:
            self.key(RETURN if c == "\n" else ord(c))


def server_time():
    """The X server's clock now: XWayland counts milliseconds of the monotonic clock."""
    return int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000) & 0xFFFFFFFF


class MutterNotch:
    """What the tests read of the notch's X window in a session of mutter."""

    @classmethod
    def notch_window(cls):
        found = cls.mutter.run(["xdotool", "search", "--onlyvisible", "--class", "halvane"])
        for window in found.stdout.split():
            out = cls.mutter.run(["xdotool", "getwindowgeometry", "--shell", window]).stdout
            g = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
            if g and int(g["Y"]) == 0 and int(g["X"]) + int(g["WIDTH"]) // 2 == CENTRE:
                return window
        return None

    # The notch's own picture across the screen's top centre: the closed notch is dark in its top
    # rows only, the open panel below them too. Where the window doesn't reach, it draws nothing.
    def drawn(self):
        points = [(CENTRE, 8), (CENTRE, 100), (CENTRE - 200, 100), (CENTRE + 200, 100)]
        return [p is not None and p[0] > 200 and max(p[1:]) < 80
                for p in x_screen_pixels(self.mutter, self.window, points)]

    def closed(self):
        return self.drawn() == [True, False, False, False]

    def opened(self):
        return self.drawn() == [True] * 4


class NotchOnMutter(MutterNotch, unittest.TestCase):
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

    # What the app asked of mutter as the notch opened, took the keys and gave them back was
    # valid: mutter's log has no complaint of it (a transient parent it can't find, a stacking it
    # can't do, an activation stamped with no time).
    def test_z_mutter_finds_no_fault_in_the_app_s_requests(self):
        warnings = compositor_warnings(self.mutter)
        self.assertFalse(warnings, "\n".join(warnings))


# A click beside the closed notch, within the window the open panel would fill, reaches the window
# under it, a Wayland one (foot) or an X one (xterm), each maximised; the pointer resting on the
# notch still opens it. The terminals report clicks (a terminal's mouse reporting) into a file.
class ClicksBesideTheNotchOnMutter(MutterNotch, unittest.TestCase):
    REPORT = "printf '\\033[?1000h'; stty raw -echo; cat > $HOME/{}"

    @classmethod
    def setUpClass(cls):
        cls.mutter = MutterSession()
        start_for_class(cls.mutter, cls.start)

    @classmethod
    def start(cls):
        m = cls.mutter
        cls.hand = MutterHand(m)
        cls.app, cls.app_log = m.start_app(HALVANE)
        cls.window = m.wait_for(cls.notch_window, timeout=30)
        assert cls.window, "no notch window at the top centre: " + read_text(cls.app_log)

    @classmethod
    def tearDownClass(cls):
        cls.mutter.stop()

    def clicks(self, name):
        return read_text(os.path.join(self.mutter.home, name)).count("\x1b[M ")

    def test_clicks_beside_the_closed_notch_reach_the_window_under_it(self):
        terminals = (("foot", ["foot", "--maximized", "sh", "-c"]), ("xterm", ["xterm", "-maximized", "-e", "sh", "-c"]))
        for name, command in terminals:
            report = f"{name}.txt"
            self.mutter.make_file(report, "")
            # One terminal at a time: mutter would open the next one below the one clicked last.
            terminal = self.mutter.spawn(command + [self.REPORT.format(report)])
            try:
                # The terminal reports a click once it shows, maximised.
                self.assertTrue(self.mutter.wait_for(lambda: self.hand.click(1100, 800) or self.clicks(report) > 0,
                                                     timeout=30), f"{name} reports no click")
                for x, y in ((960, 262), (700, 200), (1300, 300), (1100, 500), (CENTRE + 330, 100)):
                    with self.subTest(terminal=name, at=(x, y)):
                        before = self.clicks(report)
                        self.hand.click(x, y)
                        self.assertTrue(self.mutter.wait_for(lambda: self.clicks(report) > before, timeout=5),
                                        f"the click at {x}, {y} didn't reach {name}")
            finally:
                os.killpg(terminal.pid, signal.SIGTERM)
        # The pointer resting on the notch opens it, and leaving closes it.
        self.hand.send("home")
        self.hand.send(f"move {CENTRE} 5")
        self.hand.send("move 2 1")
        self.assertTrue(self.mutter.wait_for(lambda: self.opened()), "resting on the notch didn't open it")
        self.hand.send("move 0 800")
        self.assertTrue(self.mutter.wait_for(lambda: self.closed()), "leaving didn't close the notch")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HALVANE = os.path.abspath(sys.argv.pop(1))
    run_tests(MutterSession, "the notch on GNOME", HALVANE, tools=("xdotool", "xterm", "foot"))
