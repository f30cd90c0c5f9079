"""A burst of copies made with wl-copy in a headless sway, 60 ms apart, while the main thread of the
clipboard history is busy: every copy reaches the history, in order. The check itself is the
widgets' tst_clipboardonwayland, run here inside the session (a test hook of the app can't hold
its main thread; the history in a test can).

usage: clipboard_burst_on_wayland.py <widgets' test executable>
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_session import SwaySession, run_tests, start_for_class  # noqa: E402

TESTS = None


class ClipboardBurstOnSway(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sway = SwaySession()
        start_for_class(cls.sway, lambda: None)

    @classmethod
    def tearDownClass(cls):
        cls.sway.stop()

    def test_every_copy_of_a_burst_while_the_main_thread_is_busy_is_kept(self):
        result = self.sway.run([TESTS, "tst_clipboardonwayland"],
                               env={"HALVANE_TEST_COMPOSITOR": "sway", "QT_QPA_PLATFORM": "offscreen"},
                               timeout=240)
        output = result.stdout + result.stderr
        self.assertEqual(result.returncode, 0, output)
        self.assertNotIn("SKIP", output)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    TESTS = os.path.abspath(sys.argv.pop(1))
    run_tests(SwaySession, "a burst of copies on Wayland", TESTS, tools=["wl-copy"])
