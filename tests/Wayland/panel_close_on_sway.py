"""The native notch panel's closing in a headless sway, every way it closes, with sway's focus event
before and after the panel gives the keys back: the C++ check tst_panelclose (tests/Platform), run
on the session's compositor with its focus watch on a stand-in of sway's IPC. Outside a Wayland
session that check skips; here it must run.

usage: panel_close_on_sway.py <test executable> [test name]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_session import SwaySession, run_tests, start_for_class  # noqa: E402

COMMAND = None


class PanelCloseOnSway(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sway = SwaySession()
        start_for_class(cls.sway, lambda: None)

    @classmethod
    def tearDownClass(cls):
        cls.sway.stop()

    def test_every_closing(self):
        out = self.sway.run(COMMAND, env={"QT_QPA_PLATFORM": "wayland", "QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT": "1"},
                            timeout=240)
        said = out.stdout + out.stderr
        self.assertEqual(out.returncode, 0, said)
        self.assertNotIn("SKIP   :", said, "the check didn't run in sway")
        self.assertIn("PASS   : TestPanelClose::closingLeavesTheKeysWhereTheyBelong(click elsewhere)", said, said)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    COMMAND = [os.path.abspath(sys.argv.pop(1))]
    while len(sys.argv) > 1:
        COMMAND.append(sys.argv.pop(1))
    run_tests(SwaySession, "the native panel's closing", COMMAND[0])
