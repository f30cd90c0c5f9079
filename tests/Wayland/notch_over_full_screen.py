"""The notch beside another application's full-screen window on openbox, as a user of a plain X11
desktop meets it: a terminal full screen and focused, which openbox stacks above the windows kept
above the others. With "Hide over full-screen apps" off the closed notch shows over it; on, the
closed notch is hidden, the notch a link opens shows over it, and it hides again once closed.
Judged by the screen itself: the X server's picture of the top centre, dark where the notch is
drawn, white where the terminal is.

usage: notch_over_full_screen.py <halvane executable>
"""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_session import SwaySession, Unavailable, read_text, run_tests, start_for_class, x_window_pixels  # noqa: E402

HALVANE = None
CENTRE = 960


class OpenboxSession(SwaySession):
    """A private Xvfb with openbox and a session bus, its programs run as this test's own user."""

    name = "openbox"

    def __init__(self):
        super().__init__(uid=os.getuid())

    def start(self, timeout=30):
        self._make_folders("openbox", ("Xvfb", "openbox", "xterm", "xdotool", "dbus-daemon", "setpriv"))
        env = {"HOME": self.home, "XDG_RUNTIME_DIR": self.runtime, "PATH": "/usr/local/bin:/usr/bin:/bin",
               "LANG": "C.UTF-8"}
        server = self._popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                              "+extension", "SHAPE", "-r"], env, subprocess.PIPE)
        number = server.stdout.readline().decode().strip()
        if not number:
            raise Unavailable("Xvfb didn't start")
        bus = self._popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env, subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise Unavailable("the session bus didn't start")
        self.env = dict(env, DISPLAY=":" + number, DBUS_SESSION_BUS_ADDRESS=address, XDG_SESSION_TYPE="x11")
        self.log = os.path.join(self.root, "openbox.log")
        self._popen(["openbox", "--sm-disable"], self.env, self.log)
        if not self.wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run(["xprop", "-root"]).stdout,
                             timeout=timeout):
            raise Unavailable("openbox didn't start: " + self._tail(self.log))

    def screen(self, points):
        """The screen's (r, g, b) at `points`: the root window's picture, as the X server shows it."""
        root = int(self.run(["xwininfo", "-root"]).stdout.split("Window id: ")[1].split()[0], 16)
        return [tuple(p[1:]) for p in x_window_pixels(self.env, root, points)]


class NotchOverFullScreen(unittest.TestCase):
    hide = None  # "Hide over full-screen apps"

    @classmethod
    def setUpClass(cls):
        cls.session = OpenboxSession()
        start_for_class(cls.session, cls.start)

    @classmethod
    def start(cls):
        s = cls.session
        s.spawn(["xterm", "-fullscreen", "-bg", "white", "-e", "sleep 100000"])
        s.app_settings = json.dumps({"onboarded": True, "approvalSound": False, "hideInFullScreen": cls.hide}) + "\n"
        cls.app, cls.app_log = s.start_app(HALVANE)
        assert s.wait_for(lambda: s.run(["xdotool", "search", "--class", "halvane"]).stdout.strip(), timeout=30), \
            "the app didn't start: " + read_text(cls.app_log)
        # The terminal full screen has the keys, as the user left it.
        terminal = s.run(["xdotool", "search", "--class", "xterm"]).stdout.split()[0]
        s.run(["xdotool", "windowactivate", "--sync", terminal])

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def notch_shown(self, y=8):
        return all(max(rgb) < 80 for rgb in self.session.screen([(CENTRE, y), (CENTRE - 40, y), (CENTRE + 40, y)]))

    def terminal_shown(self, y=8):
        return all(min(rgb) > 215 for rgb in self.session.screen([(CENTRE, y), (CENTRE - 40, y), (CENTRE + 40, y)]))

    def link(self, url):
        out = self.session.run([HALVANE, url])
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)


class ShownOverFullScreen(NotchOverFullScreen):
    hide = False

    def test_closed_notch_shows_over_the_full_screen_window(self):
        self.assertTrue(self.session.wait_for(self.notch_shown), "the notch is under the full-screen terminal")
        # Still there after the window manager's next restack: the terminal raised, the notch
        # opened and closed.
        self.session.run(["xdotool", "search", "--class", "xterm", "windowraise"])
        self.link("halvane://open?tab=later")
        self.assertTrue(self.session.wait_for(lambda: self.notch_shown(100)), "the open notch is under the terminal")
        self.link("halvane://close")
        self.assertTrue(self.session.wait_for(lambda: self.notch_shown() and self.terminal_shown(100)),
                        "the closed notch is under the full-screen terminal")


class HiddenOverFullScreen(NotchOverFullScreen):
    hide = True

    def test_closed_notch_hides_and_an_opened_one_shows(self):
        self.assertTrue(self.session.wait_for(self.terminal_shown), "the closed notch shows over the full-screen terminal")
        self.link("halvane://open?tab=later")
        self.assertTrue(self.session.wait_for(lambda: self.notch_shown(100)),
                        "the notch a link opened is under the full-screen terminal")
        self.link("halvane://close")
        self.assertTrue(self.session.wait_for(self.terminal_shown), "the closed notch didn't hide again")


del NotchOverFullScreen


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HALVANE = os.path.abspath(sys.argv.pop(1))
    run_tests(OpenboxSession, "the notch over full-screen windows", HALVANE, tools=("xwininfo",))
