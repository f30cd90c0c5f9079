"""The colour pick and the text grab on a real Wayland compositor: the launched app, native in a
headless sway, reached through its command bar as a user reaches it.

- Without a desktop portal, the colour is picked at the point clicked in slurp: the app copies the
  pixel the screen shows there (grim's), told apart from its neighbour across a colour edge.
- The text grab recognises the text in the region dragged in slurp and copies it.
- With a desktop portal on the session bus (a fake of the test's own, fake_portal.py, as no
  installed portal runs here), capture and colour go through its Screenshot interface first: the
  picture saved is the portal's, the colour copied is the portal's. A cancel there ends the
  capture or pick with nothing; a failure falls back to slurp and grim.
- With neither a portal nor grim and slurp, the grab, the pick and the screenshot each end with a
  flash beside the notch and the log naming what to install; none of the X11 capture tools runs
  (they see no Wayland window). The same behind a portal that refuses.

usage: capture_on_wayland.py <halvane executable>
"""

import glob
import json
import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_session import (SwaySession, at_rest, quiet_span, read_png, read_text, run_tests,  # noqa: E402
                             start_for_class)

HALVANE = None
CENTRE = 960  # the notch's middle on the session's output
SETTINGS = '{"onboarded": true, "approvalSound": false}\n'


class CaptureOnSway:
    """The app natively in one sway session; each test's window is closed at its end, so the next
    one's fills the output."""

    portal = False  # the test's desktop portal runs on the session bus
    app_env = {}

    @classmethod
    def setUpClass(cls):
        cls.sway = SwaySession()
        start_for_class(cls.sway, cls.startApp)

    @classmethod
    def startApp(cls):
        sway = cls.sway
        sway.make_file(".config/halvane/settings.json", SETTINGS)
        if cls.portal and not sway.start_fake_portal():
            raise unittest.SkipTest("the fake portal can't run here (it needs gdbus and python3-gi)")
        cls.app_log = os.path.join(sway.root, "halvane.log")
        cls.app = sway.spawn([HALVANE], env={"QT_QUICK_BACKEND": "software", **cls.app_env},
                            log=cls.app_log)
        assert sway.wait_for(lambda: "the clipboard is watched through data control" in cls.log_text(), timeout=30), \
            "the app didn't watch the clipboard: " + cls.log_text()

    @classmethod
    def tearDownClass(cls):
        cls.sway.stop()

    @classmethod
    def log_text(cls):
        return read_text(cls.app_log)

    def window(self, command, title, drawn):
        """Starts `command` (its window titled `title`), waits until it has the focus and the screen
        shows what `drawn(picture)` looks for, the same in two looks in a row, and closes it when the
        test ends. Gives that picture of the screen."""
        process = self.sway.spawn(command)
        self.addCleanup(lambda: os.killpg(process.pid, signal.SIGTERM))
        self.assertTrue(self.sway.wait_for(lambda: (self.sway.focused_node() or {}).get("name") == title, timeout=15),
                        f"{title} didn't start with the focus")

        def shown():
            shot = self.sway.screenshot()
            return shot if drawn(shot) else None
        screen = self.sway.wait_for(at_rest(shown), timeout=15)
        self.assertTrue(screen, f"{title} didn't draw what it prints")
        return screen

    def top_centre(self):
        """The pixels where the notch opens (every second one each way)."""
        shot = self.sway.screenshot()
        return [shot.pixel(x, y) for y in range(0, 220, 2) for x in range(CENTRE - 330, CENTRE + 330, 2)]

    def settled_top_centre(self):
        """The top centre once two looks in a row agree: an opening or closing has ended."""
        looks = [None]

        def same():
            looks.append(self.top_centre())
            return looks[-1] == looks[-2]
        self.assertTrue(self.sway.wait_for(same, timeout=10), "the top centre doesn't settle")
        return looks[-1]

    def command(self, title):
        """Runs the command bar's command `title` as a user does: opens the notch by its toggle link,
        types the title into the open panel (what is typed there goes to its command bar) and
        presses Return once the panel shows the typing. Keys sent before the panel shows would go
        to the window that had the keyboard, and a notch left open would be closed by the toggle:
        each step waits for the screen to show the one before it. What is under the notch differs
        from test to test (a terminal, the output's background), so the screen is judged by its
        change."""
        self.assertEqual(self.sway.run([HALVANE, "halvane://close"]).returncode, 0)
        closed = self.settled_top_centre()
        self.assertEqual(self.sway.run([HALVANE, "halvane://toggle"]).returncode, 0)
        self.assertTrue(self.sway.wait_for(lambda: self.top_centre() != closed, timeout=15),
                        "the toggle link didn't open the notch: " + self.log_text())
        opened = self.settled_top_centre()
        self.assertTrue(self.sway.type_text(title))
        self.assertTrue(self.sway.wait_for(lambda: self.top_centre() != opened, timeout=5),
                        f"the open panel didn't show {title!r} typed")
        self.assertTrue(self.sway.press_key("Return"))

    def slurp_running(self):
        return "slurp" in self.sway.run(["ps", "-eo", "comm"]).stdout.split()

    def wait_for_slurp(self):
        self.assertTrue(self.sway.wait_for(self.slurp_running, timeout=10), "slurp didn't start: " + self.log_text())
        # slurp's surface is mapped a moment after it starts. The pause paces the hand for another
        # program, which tells nothing of its surface (sway lists no layer surface, and on the
        # output's white background its tint changes nothing to see).
        time.sleep(0.5)

    def clipboard(self):
        out = self.sway.run(["wl-paste", "-n"])
        return out.stdout if out.returncode == 0 else None

    def pictures(self):
        """The pictures in the session's home that have content (a capture claims its file empty)."""
        found = glob.glob(os.path.join(self.sway.home, "**", "*.png"), recursive=True)
        return {f for f in found if os.path.getsize(f) > 0}

    def copy(self, text):
        # wl-copy stays behind to serve the copy: its output mustn't keep the run waiting.
        self.assertEqual(self.sway.run(["sh", "-c", f"wl-copy '{text}' >/dev/null 2>&1"]).returncode, 0)


class GrimAndSlurp(CaptureOnSway, unittest.TestCase):
    # Three cells of foot's background in colours of our own; the point clicked is the last pixel
    # column of the middle cell, so a pick a pixel off either way gives a neighbour's colour. The
    # headless output draws the pointer into the screen, as a compositor without a hardware cursor
    # does: the pointer resting on the point clicked isn't what is picked.
    def test_picked_colour_is_the_pixel_clicked(self):
        cells = ((200, 30, 40), (37, 150, 190), (250, 200, 20))
        text = "".join(f"\\033[48;2;{r};{g};{b}m    " for r, g, b in cells)
        def cells_drawn(shot):
            found = {shot.pixel(x, y) for y in range(0, 300, 4) for x in range(0, 800, 4)}
            return all(cell in found for cell in cells)
        screen = self.window(["foot", "-T", "colours", "-o", "font=monospace:size=40", "sh", "-c",
                              f"printf '\\n {text}\\033[0m'; sleep 600"], "colours", cells_drawn)
        middle = [(x, y) for y in range(0, 300, 2) for x in range(0, 800) if screen.pixel(x, y) == cells[1]]
        self.assertTrue(middle, "foot drew no cell of the middle colour")
        x, y = max(x for x, _ in middle), (min(y for _, y in middle) + max(y for _, y in middle)) // 2
        self.assertEqual(screen.pixel(x, y), cells[1])
        self.assertEqual(screen.pixel(x + 1, y), cells[2])
        self.copy("before the pick")

        self.command("Pick a colour from the screen")
        self.wait_for_slurp()
        self.sway.click(x, y)
        expected = "#%02X%02X%02X" % screen.pixel(x, y)
        self.assertTrue(self.sway.wait_for(lambda: self.clipboard() == expected, timeout=10),
                        f"the clipboard holds {self.clipboard()!r}, not {expected}: " + self.log_text())

    # A large line of text in a terminal, dragged over in slurp: the recognised words are copied.
    def test_grabbed_text_is_copied(self):
        def text_drawn(shot):
            return any(shot.is_dark(x, y) for y in range(0, 300, 2) for x in range(0, 900, 2))
        screen = self.window(["foot", "-T", "words", "-o", "font=monospace:size=36", "sh", "-c",
                              "printf '\\033[?25l\\n  HELLO WORLD'; sleep 600"], "words", text_drawn)
        dark = [(x, y) for y in range(0, 300, 2) for x in range(0, 900, 2) if screen.is_dark(x, y)]
        self.assertTrue(dark, "foot drew no text")
        left, top = min(x for x, _ in dark), min(y for _, y in dark)
        right, bottom = max(x for x, _ in dark), max(y for _, y in dark)
        self.copy("before the grab")

        self.command("Grab text from the screen")
        self.wait_for_slurp()
        self.sway.drag((max(left - 30, 0), max(top - 30, 0)), (right + 40, bottom + 40))
        self.assertTrue(self.sway.wait_for(lambda: (self.clipboard() or "").strip() == "HELLO WORLD", timeout=20),
                        f"the clipboard holds {self.clipboard()!r}: " + self.log_text())


class ThroughThePortal(CaptureOnSway, unittest.TestCase):
    portal = True
    # The fake's picture (40×30, quarters red, green, blue and white) and colour.
    QUARTERS = {(0, 0): (255, 0, 0), (39, 0): (0, 255, 0), (0, 29): (0, 0, 255), (39, 29): (255, 255, 255)}
    COLOUR = "#336699"

    def asked(self):
        """The portal's Screenshot requests so far: [method, options]."""
        return json.loads(self.sway.portal_call("halvane.test.FakeScreenshot.Asked")[2:-3])  # gdbus prints ('…',)

    def refuse_next(self, code):
        self.assertIsNotNone(self.sway.portal_call("halvane.test.FakeScreenshot.Refuse", str(code)))

    def run_and_wait_for_request(self, title, method):
        asked = len(self.asked())
        self.command(title)
        self.assertTrue(self.sway.wait_for(lambda: len(self.asked()) > asked, timeout=10),
                        f"the portal wasn't asked: {self.asked()}\n" + self.log_text())
        self.assertEqual(self.asked()[-1][0], method)
        return self.asked()[-1][1]

    def close_editor(self):
        """Closes the editor a capture opens its picture in, so that the screen is the output's
        white background again. The picture is saved before the editor's window shows: it is
        waited for first, as a kill sent before would find nothing to close."""
        def editor_focused():
            node = self.sway.focused_node()
            return node is not None and (node.get("name") or "").startswith("Screenshot ")
        self.assertTrue(self.sway.wait_for(editor_focused, timeout=15), "the editor didn't open: " + self.log_text())
        self.sway.swaymsg('[title="^Screenshot "]', "kill")
        self.assertTrue(self.sway.wait_for(lambda: not editor_focused()), "the editor didn't close")

    def test_capture_saves_the_portals_picture(self):
        before = self.pictures()
        options = self.run_and_wait_for_request("Capture screenshot", "Screenshot")
        self.assertEqual(options, {"interactive": True})
        shots = self.sway.wait_for(lambda: self.pictures() - before, timeout=10)
        self.assertEqual(len(shots or ()), 1, "no picture was saved: " + self.log_text())
        width, height, rows = read_png(shots.pop())
        self.assertEqual((width, height), (40, 30))
        self.assertEqual({at: rows[at[1]][at[0]] for at in self.QUARTERS}, self.QUARTERS)
        self.assertFalse(self.slurp_running())
        self.close_editor()

    def test_colour_is_the_portals(self):
        self.copy("before the pick")
        self.run_and_wait_for_request("Pick a colour from the screen", "PickColor")
        self.assertTrue(self.sway.wait_for(lambda: self.clipboard() == self.COLOUR, timeout=10),
                        f"the clipboard holds {self.clipboard()!r}: " + self.log_text())
        self.assertFalse(self.slurp_running())

    # The user's cancel in the portal's dialog (1) ends it there; a portal that fails (2: no
    # backend can take a screenshot) leaves it to slurp and grim, as if there were no portal.
    def test_refusals(self):
        for code in (1, 2):
            with self.subTest(capture=code):
                before = self.pictures()
                self.refuse_next(code)
                self.run_and_wait_for_request("Capture screenshot", "Screenshot")
                if code == 1:
                    # What must not come: slurp started, a picture taken. The portal's answer went
                    # out once it was asked (the fake answers at once), and the app's taking it in
                    # shows nowhere: the span.
                    quiet_span(2)
                    self.assertFalse(self.slurp_running())
                    self.assertEqual(self.pictures() - before, set())
                else:
                    self.wait_for_slurp()
                    self.sway.drag((0, 0), (100, 50))
                    shots = self.sway.wait_for(lambda: self.pictures() - before, timeout=10)
                    self.assertEqual(len(shots or ()), 1, "no picture was saved: " + self.log_text())
                    self.assertEqual(read_png(shots.pop())[:2], (101, 51))
                    self.close_editor()
            with self.subTest(pick=code):
                self.copy("before the pick")
                self.refuse_next(code)
                self.run_and_wait_for_request("Pick a colour from the screen", "PickColor")
                if code == 1:
                    quiet_span(2)  # what must not come: slurp started, a colour copied (as above)
                    self.assertFalse(self.slurp_running())
                    self.assertEqual(self.clipboard(), "before the pick")
                else:
                    # No window is open: the output's white background is under the point.
                    self.wait_for_slurp()
                    self.sway.click(400, 600)
                    self.assertTrue(self.sway.wait_for(lambda: self.clipboard() == "#FFFFFF", timeout=10),
                                    f"the clipboard holds {self.clipboard()!r}: " + self.log_text())


class NothingToCaptureWith(CaptureOnSway, unittest.TestCase):
    X_TOOLS = ("gnome-screenshot", "spectacle", "maim", "scrot")

    # The app finds programs only in a folder of stand-ins for the X11 capture tools, each noting
    # that it ran: no grim, no slurp. The session bus has no portal.
    @classmethod
    def startApp(cls):
        tools = os.path.join(cls.sway.root, "bin")
        os.mkdir(tools, 0o755)
        cls.ran = os.path.join(cls.sway.runtime, "x-tools-ran")
        for name in cls.X_TOOLS:
            path = os.path.join(tools, name)
            with open(path, "w") as f:
                f.write(f"#!/bin/sh\necho {name} >> {cls.ran}\n")
            os.chmod(path, 0o755)
        cls.app_env = {"PATH": tools}
        super().startApp()

    def before_command(self):
        pass

    def flash_shown(self):
        """Whether the closed notch shows a live activity: its left wing, dark beside the notch,
        where the output's white background is otherwise."""
        return self.sway.screenshot().dark_share(CENTRE - 190, 4, CENTRE - 110, 16) > 0.6

    # What the flash says can't be read from outside (the test probe would stand in for the very
    # capture tested), so the screen shows that a flash is up and the log names what to install.
    def test_notch_says_what_to_install(self):
        self.copy("before")
        before = self.pictures()
        for title in ("Grab text from the screen", "Pick a colour from the screen", "Capture screenshot"):
            with self.subTest(title):
                self.assertTrue(self.sway.wait_for(lambda: not self.flash_shown(), timeout=15),
                                "a flash stays beside the notch")
                told = self.log_text().count("install grim and slurp")
                self.before_command()
                self.command(title)
                self.assertTrue(self.sway.wait_for(lambda: self.log_text().count("install grim and slurp") > told,
                                                   timeout=10), self.log_text())
                self.assertTrue(self.sway.wait_for(self.flash_shown, timeout=5), "no flash beside the notch")
                self.assertFalse(self.slurp_running())
        self.assertFalse(os.path.exists(self.ran), "an X11 capture tool ran")
        self.assertEqual(self.clipboard(), "before")
        self.assertEqual(self.pictures() - before, set())


class RefusedWithNothingToCaptureWith(NothingToCaptureWith):
    """The same behind a desktop portal that refuses each request (2: no backend can take a
    screenshot): the capture falls back to the tools, and finds none."""

    portal = True

    def before_command(self):
        self.assertIsNotNone(self.sway.portal_call("halvane.test.FakeScreenshot.Refuse", "2"))

    def test_notch_says_what_to_install(self):
        super().test_notch_says_what_to_install()
        asked = json.loads(self.sway.portal_call("halvane.test.FakeScreenshot.Asked")[2:-3])  # gdbus prints ('…',)
        self.assertEqual([method for method, _ in asked], ["Screenshot", "PickColor", "Screenshot"])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HALVANE = os.path.abspath(sys.argv.pop(1))
    run_tests(SwaySession, "capture on Wayland", HALVANE)
