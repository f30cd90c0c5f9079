"""The paste on a desktop whose compositor offers no virtual keyboard: the launched app in headless
GNOME's compositor (mutter, which has none), on a session bus with a fake desktop portal that
offers RemoteDesktop. The clip cycler is stepped by its link, as the desktop's own shortcut runs it.

- The paste into a normal window is Ctrl+V on the portal's keyboard, typed once the user allowed
  the session; into xterm, Shift+Insert.
- The token the portal gives back is kept in the settings and handed back on the next session,
  which the desktop opens when it closed the last one.
- A refused session leaves the item on the clipboard, and the notch says to press Ctrl+V.

usage: paste_through_portal.py <halvane executable>
"""

import json
import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_session import MutterSession, ask_probe, probe_socket, read_text, run_tests, start_for_class  # noqa: E402

HALVANE = None
CTRL, SHIFT, V, INSERT = 0xFFE3, 0xFFE1, 0x76, 0xFF63
PRESSED, RELEASED = 1, 0


def chord(*keysyms):
    """What the portal receives for a chord: each key pressed in order, then let go in reverse."""
    return [["keysym", k, PRESSED] for k in keysyms] + [["keysym", k, RELEASED] for k in reversed(keysyms)]


class PasteThroughPortal(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.mutter = MutterSession()
        start_for_class(cls.mutter, cls.start)

    @classmethod
    def start(cls):
        m = cls.mutter
        python = m.python_with_gi()
        if python is None or not shutil.which("gdbus") or not shutil.which("xclip"):
            raise unittest.SkipTest("the fake portal needs python3-gi and gdbus, the clipboard xclip")
        m.spawn([python, os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_portal.py")])
        if not m.wait_for(lambda: cls.received() is not None, timeout=60):
            raise unittest.SkipTest("the fake portal didn't start")
        cls.settings = m.make_file(".config/halvane/settings.json", '{"onboarded": true, "approvalSound": false}\n')
        cls.app_log = os.path.join(m.root, "halvane.log")
        m.spawn([HALVANE], env={"QT_QUICK_BACKEND": "software", "HALVANE_TEST_PROBE": probe_socket(m)},
                log=cls.app_log)
        assert m.wait_for(lambda: "remote-desktop keyboard, once the user allows it" in cls.log_text(), timeout=120), \
            "the app didn't choose the portal's keyboard: " + cls.log_text()

    @classmethod
    def tearDownClass(cls):
        cls.mutter.stop()

    @classmethod
    def log_text(cls):
        return read_text(cls.app_log)

    @classmethod
    def portal(cls, method, *args):
        out = cls.mutter.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop",
                              "--object-path", "/org/freedesktop/portal/desktop", "--method",
                              "halvane.test.FakeRemoteDesktop." + method, *args])
        return out.stdout.strip() if out.returncode == 0 else None

    @classmethod
    def received(cls):
        answer = cls.portal("Received")
        return json.loads(answer[2:-3]) if answer else None  # gdbus prints ('…',)

    def kept_token(self):
        with open(self.settings) as f:
            return json.load(f).get("remoteDesktopToken")

    def clipboard(self):
        return self.mutter.run(["xclip", "-o", "-selection", "clipboard"]).stdout

    def history(self):
        try:
            with open(os.path.join(self.mutter.home, ".halvane", "clipboard.json")) as f:
                return [e.get("text") for e in json.load(f)]
        except (OSError, ValueError):
            return []

    def copy(self, word):
        self.assertEqual(self.mutter.run(["sh", "-c", f"printf %s '{word}' | xclip -selection clipboard >/dev/null 2>&1"]).returncode, 0)
        self.assertTrue(self.mutter.wait_for(lambda: word in self.history(), timeout=60),
                        f"the copy isn't in the history: {self.history()}\n" + self.log_text())

    def focus_window(self, command, window_class):
        self.mutter.spawn(command)

        def focused():
            window = self.mutter.run(["xdotool", "getactivewindow"]).stdout.strip()
            return window and window_class in self.mutter.run(["xprop", "-id", window, "WM_CLASS"]).stdout
        self.assertTrue(self.mutter.wait_for(focused, timeout=60), f"{window_class} didn't get the focus")

    def cycle(self, steps):
        """Super+Shift+V pressed `steps` times, as the desktop's shortcut runs the link. The links
        start together, as quick presses start them: the cycle pastes once no step came for a
        moment, and on a busy machine one link started after the other can come later than that."""
        logs = [os.path.join(self.mutter.root, f"cycle-{time.monotonic_ns()}-{i}.log") for i in range(steps)]
        runs = [self.mutter.spawn([HALVANE, "halvane://cycle"], log=log) for log in logs]
        for run, log in zip(runs, logs):
            self.assertEqual(run.wait(120), 0, read_text(log))

    def wait_for_keys(self, count):
        return self.mutter.wait_for(lambda: len(self.received()["keys"]) >= count, timeout=60)

    def shown_now(self, name):
        try:
            return ask_probe(self.mutter, "text " + name).get("text")
        except OSError:
            return None

    # In order, on one app: the first session (the user allows it), a session the desktop closed
    # and the app opens again with the kept token, then a refusal.
    def test_paste_through_the_portal_keyboard(self):
        older, newer = (f"{word}-{time.monotonic_ns()}" for word in ("older", "newer"))
        self.focus_window(["xmessage", "-name", "note", "a normal window"], "Xmessage")
        self.copy(older)
        self.copy(newer)
        self.assertEqual(self.received(), {"sessions": [], "keys": []}, "a session before any paste")
        self.cycle(2)
        self.assertTrue(self.wait_for_keys(4), f"no keys reached the portal: {self.received()}\n" + self.log_text())
        got = self.received()
        self.assertEqual(got["keys"], chord(CTRL, V))
        self.assertEqual(len(got["sessions"]), 1)
        first = got["sessions"][0]
        self.assertEqual((first["types"], first["persist_mode"], first["parent_window"]), (1, 2, ""))
        self.assertNotIn("restore_token", first)
        self.assertEqual(self.clipboard(), older)
        self.assertEqual(self.kept_token(), "token-1")
        self.assertNotIn("token-1", self.log_text())
        self.assertNotEqual(self.shown_now("liveRightText"), "Press Ctrl+V")

        # The desktop ends the session; the next paste (into xterm) opens another with the token.
        self.assertIsNotNone(self.portal("CloseSession"))
        self.focus_window(["xterm", "-e", "sleep", "600"], "XTerm")
        self.cycle(1)
        self.assertTrue(self.wait_for_keys(8), f"the second paste didn't reach the portal: {self.received()}")
        got = self.received()
        self.assertEqual(got["keys"][4:], chord(SHIFT, INSERT))
        self.assertEqual([s.get("restore_token") for s in got["sessions"]], [None, "token-1"])
        self.assertEqual(self.kept_token(), "token-2")

        # The user refuses the next session: nothing is typed, the item stays on the clipboard and
        # the notch says to paste.
        self.assertIsNotNone(self.portal("Refuse", "true"))
        self.assertIsNotNone(self.portal("CloseSession"))
        self.focus_window(["xmessage", "-name", "note2", "another normal window"], "Xmessage")
        self.cycle(2)
        self.assertTrue(self.mutter.wait_for(lambda: self.shown_now("liveRightText") == "Press Ctrl+V", timeout=60),
                        f"the notch didn't say to paste: {self.shown_now('liveRightText')}\n" + self.log_text())
        got = self.received()
        self.assertEqual(len(got["sessions"]), 3)
        self.assertEqual(got["sessions"][2].get("restore_token"), "token-2")
        self.assertEqual(len(got["keys"]), 8, "keys were typed after the refusal")
        self.assertEqual(self.clipboard(), newer)
        self.assertIn("the item is left on the clipboard for Ctrl+V", self.log_text())
        self.assertIsNone(self.kept_token())


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HALVANE = os.path.abspath(sys.argv.pop(1))
    run_tests(MutterSession, "the paste through the portal", HALVANE)
