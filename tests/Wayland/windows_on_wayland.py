"""The editor and settings windows in a tiling compositor: the launched app in a headless sway,
natively and through XWayland. However sway tiles them (one window over the whole output, two side
by side, three in a row, three in a column), each window takes its tile's size and lays its content out at that size,
down to the content's minimum; in a tile narrower than that the content keeps its minimum and
scrolls. Where the tile holds the content, every control the window shows lies inside it, and the
editor's tile shows no band of the output's white background around the window.

usage: windows_on_wayland.py <halvane executable>
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_session import SwaySession, ask_probe, read_text, run_tests, start_for_class  # noqa: E402

HALVANE = None
# Each window's content root, and the smallest size it is laid out at.
CONTENT = {"editor": ("editorView", (900, 640)), "settings": ("settingsView", (860, 600))}


class WindowsInTiles:
    xwayland = False
    app_env = {}

    @classmethod
    def setUpClass(cls):
        cls.sway = SwaySession(xwayland=cls.xwayland)
        start_for_class(cls.sway, cls.startApp)

    @classmethod
    def startApp(cls):
        cls.app, cls.app_log = cls.sway.start_app(HALVANE, env=cls.app_env)
        assert cls.sway.wait_for(lambda: cls.probe("ping"), timeout=30), "the app didn't start: " + read_text(cls.app_log)

    @classmethod
    def tearDownClass(cls):
        cls.sway.stop()

    @classmethod
    def probe(cls, request):
        try:
            return ask_probe(cls.sway, request)
        except OSError:
            return None

    def link(self, url):
        out = self.sway.run([HALVANE, url])
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)

    def tiles(self):
        """The app's tiled windows as sway shows them: {"editor" or "settings": (x, y, width, height)
        of the window's own area on the output}."""
        found = {}

        def walk(node):
            if node.get("pid") == self.app.pid and node.get("type") == "con":
                rect, inner = node["rect"], node["window_rect"]
                which = "settings" if node.get("name") == "Halvane Settings" else "editor"
                found[which] = (rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"], inner["height"])
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.sway.swaymsg("-t", "get_tree") or {})
        return found

    def laid_out(self, which):
        """What the app says of window `which`: its rectangle, its content root's and its items'."""
        items = self.probe("items") or {}
        window = [w["rect"] for w in items.get("windows", []) if w["id"] == which]
        root = (self.probe("text " + CONTENT[which][0]) or {}).get("rect")
        return {"window": window[0] if window else None, "root": root,
                "items": [i for i in items.get("items", []) if i["path"].startswith(which + "/")]}

    def fits(self, which, tile):
        """Whether window `which` has its tile's size and its content the size it should have there."""
        shown = self.laid_out(which)
        minimum = CONTENT[which][1]
        want = [max(tile[2], minimum[0]), max(tile[3], minimum[1])]
        return (shown["window"] is not None and shown["window"][2:] == list(tile[2:])
                and shown["root"] is not None and shown["root"][2:] == want)

    def check(self, expected):
        """Waits until sway shows the app's windows tiled as `expected` ({which: (width, height)}), then
        checks each one's size, its content's and where its controls lie."""
        self.assertTrue(self.sway.wait_for(lambda: {k: v[2:] for k, v in self.tiles().items()} == expected),
                        f"sway didn't tile the windows as {expected}: {self.tiles()}")
        tiles = self.tiles()
        for which, tile in tiles.items():
            with self.subTest(window=which, tile=tile[2:]):
                self.sway.wait_for(lambda: self.fits(which, tile), timeout=15)
                shown = self.laid_out(which)
                minimum = CONTENT[which][1]
                self.assertEqual(shown["window"] and shown["window"][2:], list(tile[2:]),
                                 "the window doesn't have its tile's size")
                self.assertEqual(shown["root"] and shown["root"][2:],
                                 [max(tile[2], minimum[0]), max(tile[3], minimum[1])],
                                 "the content isn't laid out at the window's size (or its minimum)")
                x, y, width, height = shown["window"]
                if tile[2] < minimum[0] or tile[3] < minimum[1]:
                    for bar, short in (("Horizontal", tile[2] < minimum[0]), ("Vertical", tile[3] < minimum[1])):
                        self.assertEqual(bool((self.probe("text windowScroll" + bar) or {}).get("rect")), short,
                                         f"the {bar.lower()} scroll bar isn't shown just when the content needs it")
                    continue
                self.assertGreater(len(shown["items"]), 10, "the window shows too few controls")
                # Whole across the window; a row at the foot of a scrolled list may run past the
                # window's bottom edge, and a row scrolled out of its list is left out.
                outside = [i["path"] + " " + str(i["rect"]) for i in shown["items"]
                           if not i.get("scrolledAway") and not i.get("clipped")
                           and (i["rect"][0] < x or i["rect"][0] + i["rect"][2] > x + width
                                or not y <= i["rect"][1] < y + height)]
                self.assertEqual(outside, [], "controls lie outside the window")
                if which == "editor":
                    self.no_white_band(tile)

    def no_white_band(self, tile):
        """The editor is dark: a light strip along an edge of its tile is the output's background
        around a window smaller than its tile, or shifted in it."""
        left, top, width, height = tile
        shot = self.sway.screenshot()
        for edge, box in (("top", (left, top, left + width, top + 6)),
                          ("left", (left, top, left + 6, top + height)),
                          ("right", (left + width - 6, top, left + width, top + height)),
                          ("bottom", (left, top + height - 6, left + width, top + height))):
            self.assertLess(shot.light_share(*box), 0.5, f"a white band along the editor's {edge} edge")

    # The windows stay open from one layout to the next, as a user tiles them one after another.
    def test_windows_fit_their_tiles(self):
        width, height = self.sway.size
        # A capture (the command bar's, run by the probe; its picture is drawn) opens the editor on it.
        self.assertTrue(self.probe("perform capture")["ok"])
        self.check({"editor": (width, height)})
        self.link("halvane://settings")
        self.check({"editor": (width // 2, height), "settings": (width // 2, height)})
        self.sway.spawn(["foot", "sleep", "600"])
        self.check({"editor": (width // 3, height), "settings": (width // 3, height)})
        self.assertTrue(self.sway.swaymsg("layout", "splitv"))  # the three one above another
        self.check({"editor": (width, height // 3), "settings": (width, height // 3)})


class NativeWindows(WindowsInTiles, unittest.TestCase):
    xwayland = False


class XWaylandWindows(WindowsInTiles, unittest.TestCase):
    xwayland = True
    app_env = {"HALVANE_PLATFORM": "x11", "QT_QPA_PLATFORM": "xcb"}


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HALVANE = os.path.abspath(sys.argv.pop(1))
    run_tests(SwaySession, "windows in a tiling compositor", HALVANE)
