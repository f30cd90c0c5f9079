"""The clipboard, paste, capture and the terminal jump on a real Wayland compositor: the launched
app in a headless sway with XWayland, beside a Wayland terminal (foot) and an X one (xterm).

- A copy made while the Wayland terminal has focus is in the history at once, named after it.
- The clip cycler, bound in sway's config as a user binds it, pastes into the focused terminal,
  Wayland's and X's, through the compositor's virtual keyboard.
- The region capture (quick tools) gives the screen's own pixels, as grim sees them.

usage: clipboard_on_wayland.py <halvane executable>
"""

import glob
import json
import os
import shlex
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_session import (SwaySession, agent_pid, at_rest, read_png, read_text, run_tests,  # noqa: E402
                             start_for_class)

HALVANE = None


class ClipboardOnSway:
    """Shared by the app on Wayland and on XWayland, each in a session of its own."""

    app_env = {}

    @classmethod
    def setUpClass(cls):
        # The user's binding of the cycler's key, as the Clipboard settings page gives it.
        binding = f"bindsym Mod4+Shift+v exec {shlex.quote(HALVANE)} halvane://cycle"
        cls.sway = SwaySession(xwayland=True, config=[binding])
        start_for_class(cls.sway, cls.startApp)

    @classmethod
    def startApp(cls):
        sway = cls.sway
        sway.make_file(".config/halvane/settings.json", '{"onboarded": true, "approvalSound": false}\n')
        sway.make_file("typed.txt", "")
        cls.app_log = os.path.join(sway.root, "halvane.log")
        cls.app = sway.spawn([HALVANE], env={"QT_QUICK_BACKEND": "software", **cls.app_env}, log=cls.app_log)
        assert sway.wait_for(lambda: "the clipboard is watched through data control" in cls.log_text(), timeout=120), \
            "the app didn't watch the clipboard: " + cls.log_text()

    @classmethod
    def tearDownClass(cls):
        cls.sway.stop()

    @classmethod
    def log_text(cls):
        return read_text(cls.app_log)

    def focused_app(self):
        node = self.sway.focused_node()
        if node is None:
            return None
        return node.get("app_id") or (node.get("window_properties") or {}).get("class") or node["type"]

    def history(self):
        try:
            with open(os.path.join(self.sway.home, ".halvane", "clipboard.json")) as f:
                return json.load(f)
        except (OSError, ValueError):
            return []

    def entry(self, text):
        return next((e for e in self.history() if e.get("text") == text), None)

    def start_terminal(self, command, app):
        self.sway.spawn(command)
        self.assertTrue(self.sway.wait_for(lambda: self.focused_app() == app, timeout=60),
                        f"{app} didn't start with the focus: {self.focused_app()}")

    def focused_title(self):
        node = self.sway.focused_node()
        return node.get("name") if node is not None else None

    # wl-copy stays behind to serve the copy: its output mustn't keep the run waiting.
    def copy(self, word):
        return self.sway.run(["sh", "-c", f"wl-copy '{word}' >/dev/null 2>&1"]).returncode

    def typed(self, name):
        with open(os.path.join(self.sway.home, name)) as f:
            return f.read()

    def test_copy_in_a_wayland_window_is_recorded_at_once(self):
        self.start_terminal(["foot", "-a", "foot", "sh", "-c", "cat > $HOME/typed.txt"], "foot")
        word = f"wayland-copy-{time.monotonic_ns()}"
        self.assertEqual(self.copy(word), 0)
        self.assertTrue(self.sway.wait_for(lambda: self.entry(word), timeout=60),
                        f"the copy isn't in the history: {self.history()}")
        # foot's desktop entry names it.
        self.assertEqual(self.entry(word).get("app"), "Foot")
        self.assertEqual(self.focused_app(), "foot")

    # Super+Shift+V and a second V step to the older of two copies; once the keys rest, it is pasted
    # into the terminal that has focus, with the keys that terminal pastes with (foot Ctrl+Shift+V,
    # xterm Shift+Insert from the primary selection).
    def test_cycler_pastes_into_wayland_and_x_terminals(self):
        for name, command in (("foot", ["foot", "-a", "foot", "-T", "cycle-foot"]),
                              ("xterm", ["xterm", "-T", "cycle-xterm", "-e"])):
            with self.subTest(name):
                older, newer = (f"{word}-{name}-{time.monotonic_ns()}" for word in ("older", "newer"))
                for word in (older, newer):
                    self.assertEqual(self.copy(word), 0)
                    self.assertTrue(self.sway.wait_for(lambda: self.entry(word), timeout=60),
                                    f"the copy isn't in the history: {self.history()}")
                self.sway.make_file(f"{name}.txt", "")
                # Another foot may have had the focus already: the new window is known by its title.
                self.sway.spawn(command + ["sh", "-c", f"stty -echo -icanon; cat > $HOME/{name}.txt"])
                self.assertTrue(self.sway.wait_for(lambda: self.focused_title() == f"cycle-{name}", timeout=60),
                                f"{name} didn't start with the focus: {self.focused_title()}")
                self.assertEqual(self.sway.run(["wtype", "-M", "logo", "-M", "shift", "-k", "v", "-k", "v",
                                                "-m", "shift", "-m", "logo"]).returncode, 0)
                self.assertTrue(self.sway.wait_for(lambda: older in self.typed(f"{name}.txt"), timeout=60),
                                f"the paste didn't reach {name}: {self.typed(name + '.txt')!r}\n" + self.log_text())
                self.assertNotIn(newer, self.typed(f"{name}.txt"))


class NativeApp(ClipboardOnSway, unittest.TestCase):
    # The cycle starts while the open panel has the keyboard (the toggle's opening took it from
    # foot): the notch lets it go, foot has it again when the keys rest, and the paste is typed
    # with foot's keys, not a raw Ctrl+V.
    def test_cycler_after_the_panel_had_the_keyboard(self):
        older, newer = (f"{word}-{time.monotonic_ns()}" for word in ("older", "newer"))
        for word in (older, newer):
            self.assertEqual(self.copy(word), 0)
            self.assertTrue(self.sway.wait_for(lambda: self.entry(word), timeout=5),
                            f"the copy isn't in the history: {self.history()}")
        self.sway.make_file("after-panel.txt", "")
        self.sway.spawn(["foot", "-a", "foot", "-T", "after-panel", "sh", "-c",
                         "stty -echo -icanon; cat > $HOME/after-panel.txt"])
        self.assertTrue(self.sway.wait_for(lambda: self.focused_title() == "after-panel", timeout=15),
                        f"foot didn't start with the focus: {self.focused_title()}")
        self.assertEqual(self.sway.run([HALVANE, "halvane://toggle"]).returncode, 0)
        self.assertTrue(self.sway.wait_for(lambda: self.focused_title() != "after-panel"),
                        "the open panel didn't take the keyboard")
        self.assertEqual(self.sway.run(["wtype", "-M", "logo", "-M", "shift", "-k", "v", "-k", "v",
                                        "-m", "shift", "-m", "logo"]).returncode, 0)
        self.assertTrue(self.sway.wait_for(lambda: older in self.typed("after-panel.txt"), timeout=10),
                        f"the paste didn't reach foot: {self.typed('after-panel.txt')!r}\n" + self.log_text())
        self.assertNotIn("\x16", self.typed("after-panel.txt"))
        self.assertEqual(self.focused_title(), "after-panel")

    # The command bar's capture: the region dragged in slurp is saved with the screen's own
    # pixels, the same grim gives for that region. A terminal with coloured text fills it, so
    # that a blank or white picture can't pass.
    def test_capture_gives_the_screens_pixels(self):
        self.start_terminal(["foot", "-a", "foot", "sh", "-c",
                             "printf '\\033[41m  red  \\033[42m  green  \\033[44m  blue  \\033[0m'; sleep 600"], "foot")
        self.assertEqual(self.sway.run([HALVANE, "halvane://toggle"]).returncode, 0)
        self.assertTrue(self.sway.wait_for(lambda: self.focused_app() != "foot"),
                        "the open panel didn't take the keyboard")

        # Each step waits for the panel (at the top centre) to show the one before it at rest.
        def top_centre():
            shot = self.sway.screenshot()
            return [shot.pixel(x, y) for y in range(0, 220, 2) for x in range(960 - 330, 960 + 330, 2)]

        def changed_from(before):
            return lambda: top_centre() != before
        opened = self.sway.wait_for(at_rest(top_centre))
        # Each wtype is a new keyboard, whose first key the window can lose while it takes the
        # keymap: the session's helpers wait before typing.
        self.assertEqual(self.sway.run(["wtype", "-s", "300", "-M", "ctrl", "-k", "k", "-m", "ctrl"]).returncode, 0)
        self.assertTrue(self.sway.wait_for(changed_from(opened)), "the command bar didn't show")
        bar = self.sway.wait_for(at_rest(top_centre))
        self.assertTrue(self.sway.type_text("Capture screenshot"))
        self.assertTrue(self.sway.wait_for(changed_from(bar)), "the command bar didn't show the typing")
        self.assertTrue(self.sway.wait_for(at_rest(top_centre)), "the command bar doesn't settle")
        before = set(glob.glob(os.path.join(self.sway.home, "**", "*.png"), recursive=True))
        # The screen as it is before slurp tints it while the region is chosen.
        screen = self.sway.screenshot()
        self.assertTrue(self.sway.press_key("Return"))
        self.assertTrue(self.sway.wait_for(lambda: "slurp" in self.sway.run(["ps", "-eo", "comm"]).stdout, timeout=60),
                        "no region to choose: " + self.log_text())
        # slurp's surface is mapped a moment after it starts: a pause that paces the hand for
        # another program, which tells nothing of its surface (sway lists no layer surface).
        time.sleep(0.5)
        self.sway.drag((0, 0), (300, 120))

        def new_shot():
            found = set(glob.glob(os.path.join(self.sway.home, "**", "*.png"), recursive=True)) - before
            return [f for f in found if os.path.getsize(f) > 0]
        shots = self.sway.wait_for(new_shot, timeout=60)
        self.assertTrue(shots, "no picture was saved: " + self.log_text())
        width, height, rows = read_png(shots[0])
        self.assertEqual((width, height), (301, 121))
        # The headless output draws the pointer into the screen, and grim copies it where the drag
        # ended: that corner is left out.
        differ = [(x, y) for y in range(0, height, 3) for x in range(0, width, 3)
                  if rows[y][x] != screen.pixel(x, y) and not (x > width - 32 and y > height - 32)]
        self.assertEqual(differ, [])
        colours = {rows[y][x] for y in range(height) for x in range(width)}
        self.assertGreater(len(colours), 3, "the picture is nearly blank")
        # The shot opens in the editor, which takes the focus: it is closed here, or a late one
        # would take the focus from the next test's window.
        self.assertTrue(self.sway.wait_for(lambda: (self.focused_title() or "").startswith("Screenshot "), timeout=60),
                        f"the editor didn't open on the shot: {self.focused_title()}")
        self.sway.swaymsg("[title=\"^Screenshot \"] kill")
        self.assertTrue(self.sway.wait_for(lambda: self.sway.find_node(
            lambda node: (node.get("name") or "").startswith("Screenshot ")) is None, timeout=30),
                        "the editor didn't close")

    # An agent runs in one foot window while another has focus: the jump focuses the agent's.
    def test_jump_focuses_the_agents_wayland_terminal(self):
        self.sway.spawn(["foot", "-T", "agent-terminal", "bash", "-c", "exec -a claude sleep 600"])
        self.assertTrue(self.sway.wait_for(lambda: self.focused_title() == "agent-terminal", timeout=60))
        pid = self.sway.wait_for(agent_pid, timeout=60)
        self.assertTrue(pid, "the fake agent didn't start")
        self.sway.spawn(["foot", "-T", "other-terminal", "sleep", "600"])
        self.assertTrue(self.sway.wait_for(lambda: self.focused_title() == "other-terminal", timeout=60))
        # The app finds the agent on its next scan; until then the link has no session to jump to.
        def jumped():
            self.assertEqual(self.sway.run([HALVANE, f"halvane://jump?pid={pid}"]).returncode, 0)
            return self.focused_title() == "agent-terminal"
        self.sway.wait_for(jumped, timeout=120, interval=1)
        self.assertEqual(self.focused_title(), "agent-terminal", self.log_text())


# The app on XWayland: the X server alone sees no copy made while a Wayland window has focus, and
# its key grab hears nothing typed into one; data control and sway's binding do.
class XWaylandApp(ClipboardOnSway, unittest.TestCase):
    app_env = {"HALVANE_PLATFORM": "x11"}


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HALVANE = os.path.abspath(sys.argv.pop(1))
    run_tests(SwaySession, "the Wayland clipboard", HALVANE)
