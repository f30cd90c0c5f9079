"""The agents' jump on KDE's compositor, where a script that KWin runs brings the agent's terminal
forward: the launched app in a headless sway, beside a fake of KWin's scripting service
(fake_kwin.py) on the session's bus, as no KWin runs here. The app runs with SWAYSOCK and I3SOCK
unset, as in a Plasma session: with sway's socket it focuses through sway's IPC and never asks
KWin. The jump is the link the agents' tab opens, run as a command, as the sway jump's test does.

- With no KWin on the bus, the jump looks for it and sends it nothing (the bus's monitor sees
  every call addressed to it, delivered or not).
- With KWin there, the jump loads a script from a private file that names the terminal's process
  before its parents, runs it, hears back that a window came forward, and unloads it; the file
  is gone afterwards. Once with KWin 6's shape and once with KWin 5's, whose scripts live at
  another path and run only after run() has answered.
- While KWin keeps the jump waiting for its answer, the app answers its test probe at once: the
  wait isn't on the UI thread.

usage: jump_on_kwin.py <halvane executable>
"""

import json
import os
import re
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_session import (SwaySession, agent_pid, ask_probe, probe_socket, read_text, run_tests,  # noqa: E402
                             start_for_class)

HALVANE = None
FAKE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_kwin.py")


class JumpOnKWin(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sway = SwaySession()
        start_for_class(cls.sway, cls.start)

    @classmethod
    def start(cls):
        sway = cls.sway
        for tool in ("gdbus", "dbus-monitor", "node", "foot"):
            if not shutil.which(tool):
                raise unittest.SkipTest(f"{tool} isn't installed")
        python = sway.python_with_gi()
        if python is None:
            raise unittest.SkipTest("no Python with GObject introspection (python3-gi) for the fake KWin")
        cls.record = os.path.join(sway.runtime, "kwin-calls.json")
        sway.spawn([python, FAKE, cls.record])
        assert sway.wait_for(lambda: os.path.exists(cls.record) and cls.fake("SetVersion", "6") is not None,
                              timeout=60), \
            "the fake KWin didn't start"
        cls.monitor_log = os.path.join(sway.root, "monitor.log")
        sway.spawn(["dbus-monitor", "--session", "destination='org.kde.KWin'",
                    "type='method_call',member='NameHasOwner'"], log=cls.monitor_log)
        # The monitor listens once it has logged a question of the test's own (of a name no one
        # asks for, which the lookups counted below leave out).
        def monitor_heard():
            sway.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                      "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                      "halvane.test.MonitorListens"])
            return "halvane.test.MonitorListens" in read_text(cls.monitor_log)
        assert sway.wait_for(monitor_heard, timeout=60), "dbus-monitor didn't start: " + read_text(cls.monitor_log)

        sway.make_file(".config/halvane/settings.json", '{"onboarded": true, "approvalSound": false}\n')
        cls.app_log = os.path.join(sway.root, "halvane.log")
        sway.spawn(["env", "-u", "SWAYSOCK", "-u", "I3SOCK", HALVANE],
                   env={"QT_QUICK_BACKEND": "software", "XDG_CURRENT_DESKTOP": "KDE",
                        "HALVANE_TEST_PROBE": probe_socket(sway)}, log=cls.app_log)
        assert sway.wait_for(lambda: "the clipboard is watched" in read_text(cls.app_log), timeout=120), \
            "the app didn't start: " + read_text(cls.app_log)

        # An agent runs in one terminal while another has the focus.
        sway.spawn(["foot", "-T", "agent-terminal", "bash", "-c", "exec -a claude sleep 600"])
        cls.agent = sway.wait_for(agent_pid, timeout=60)
        assert cls.agent, "the fake agent didn't start"
        cls.terminal = cls.parent(cls.agent)
        other = sway.spawn(["foot", "-T", "other-terminal", "sleep", "600"])
        cls.other_terminal = other.pid  # setpriv and env exec foot in place

    @classmethod
    def tearDownClass(cls):
        cls.sway.stop()

    @staticmethod
    def parent(pid):
        with open(f"/proc/{pid}/stat") as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])

    @classmethod
    def fake(cls, method, *args):
        out = cls.sway.run(["gdbus", "call", "--session", "--dest", "halvane.test.FakeKWin", "--object-path",
                            "/FakeKWin", "--method", f"halvane.test.FakeKWin.{method}", *args])
        return out.stdout.strip() if out.returncode == 0 else None

    def calls(self):
        return json.loads(read_text(self.record) or "[]")

    def jump(self):
        self.assertEqual(self.sway.run([HALVANE, f"halvane://jump?pid={self.agent}"]).returncode, 0)

    def kwin_lookups(self):
        return len(re.findall(r'member=NameHasOwner\n\s+string "org\.kde\.KWin"', read_text(self.monitor_log)))

    # Named for their order: the first runs before the fake takes KWin's name.
    def test_1_without_kwin_nothing_is_asked(self):
        # The app finds the agent on its next scan; until then the link has no session to jump to.
        def jumped_and_looked():
            self.jump()
            return self.kwin_lookups() > 0
        self.sway.wait_for(jumped_and_looked, timeout=120, interval=1)
        self.assertGreater(self.kwin_lookups(), 0, "the jump didn't look for KWin: " + read_text(self.app_log))
        self.assertNotIn("destination=org.kde.KWin", read_text(self.monitor_log))
        self.assertEqual(self.calls(), [])

    def jump_through_kwin(self, version, windows, run_path):
        """Jumps with KWin of `version` listing windows of `windows`; checks what the fake was asked
        and gives the script's text."""
        self.assertIsNotNone(self.fake("SetVersion", str(version)))
        self.assertIsNotNone(self.fake("SetWindows", json.dumps(windows)))
        before = len(self.calls())
        self.jump()
        self.assertTrue(self.sway.wait_for(
            lambda: any(c[0] == "unloadScript" for c in self.calls()[before:])
            and all(c[2] for c in self.calls()[before:] if c[0] == "callDBus"), timeout=60),
            self.calls()[before:])
        calls = self.calls()[before:]
        self.assertEqual([c[0] for c in calls], ["loadScript", "run", "activated", "callDBus", "unloadScript"], calls)
        load, run, activated, callback, unload = calls
        _, path, plugin, script, mode = load
        self.assertEqual(os.path.dirname(path), os.path.join(self.sway.home, ".halvane", "tmp"))
        self.assertEqual(mode, "0o600")
        self.assertEqual(run, ["run", run_path])
        self.assertEqual(activated, ["activated", self.terminal])
        destination, object_path, interface, method, _token, found = callback[1]
        self.assertEqual([object_path, interface, method, found], ["/io/halvane/KWinFocus", "io.halvane.KWinFocus",
                                                                   "Done", True])
        self.assertTrue(destination.startswith(":"))
        self.assertEqual(callback[2], "ok", "the app didn't take the script's answer")
        self.assertEqual(unload, ["unloadScript", plugin])
        # The fake notes the unload as it is asked; the app removes the file once it has the answer.
        self.assertTrue(self.sway.wait_for(lambda: not os.path.exists(path), timeout=10),
                        "the script's file was left behind")
        return script

    def test_2_kwin_runs_a_script_naming_the_terminal(self):
        self.assertIsNotNone(self.fake("Own"))
        self.assertTrue(self.sway.wait_for(lambda: "true" in (self.sway.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
             "--method", "org.freedesktop.DBus.NameHasOwner", "org.kde.KWin"]).stdout), timeout=60))
        # The test's own process is the terminal's parent: a window of it must not win.
        script = self.jump_through_kwin(6, [self.other_terminal, os.getpid(), self.terminal], "/Scripting/Script0")
        pids = [int(p) for p in re.search(r"var pids = \[([0-9, ]*)\]", script).group(1).split(",")]
        self.assertEqual(pids[:2], [self.terminal, os.getpid()])
        self.assertNotIn(self.other_terminal, pids)

    def test_3_kwin_5(self):
        if not self.calls():
            self.skipTest("KWin 6's jump didn't run")
        self.jump_through_kwin(5, [self.other_terminal, self.terminal], "/1")

    # A KWin that never answers run(): the jump gives up after its second, and meanwhile the app
    # answers at once. Were the wait on the UI thread, the probe's answer would come only after the
    # jump had given up and unloaded its script.
    def test_4_a_silent_kwin_leaves_the_ui_free(self):
        if not self.calls():
            self.skipTest("KWin 6's jump didn't run")
        self.assertIsNotNone(self.fake("SetVersion", "6"))
        self.assertIsNotNone(self.fake("SetSilent", "true"))
        try:
            before = len(self.calls())
            self.jump()
            self.assertTrue(self.sway.wait_for(lambda: any(c[0] == "run" for c in self.calls()[before:]), timeout=10),
                            self.calls()[before:])
            self.assertEqual(ask_probe(self.sway, "ping").get("pong"), True)
            self.assertNotIn("unloadScript", [c[0] for c in self.calls()[before:]],
                             "the app answered only once the jump was over")
            self.assertTrue(self.sway.wait_for(
                lambda: any(c[0] == "unloadScript" for c in self.calls()[before:]), timeout=10),
                "the jump didn't give up on the silent KWin")
        finally:
            self.fake("SetSilent", "false")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HALVANE = os.path.abspath(sys.argv.pop(1))
    run_tests(SwaySession, "the jump through KWin", HALVANE)
