"""The notch on a real Wayland compositor: the launched app in a headless sway, as a user of a
Wayland desktop runs it. Natively it is a layer surface at the top centre; forced onto XWayland it
is an X window the app places there itself. Either way it doesn't take the keyboard at start
(a terminal that had it keeps it), a link opens and closes it, and the pointer resting on it
opens it. Natively the pointer's opening leaves the keys with the terminal, the panel opened by
a link or the toggle (or clicked into) takes them, and gives them back however it closes, a
click on the terminal among those ways; a file dragged onto it from another window opens it and
lands on its shelf, and the keys stay with the window the drag came from; typing is judged by
the text that lands. The settings' keys page tells how to bind the toggle on sway, and on GNOME
(mutter, through XWayland), and the log says each fact once.
On sway the open panel's menu opens inside the panel and its entries take clicks.
Through XWayland on sway the session has a desktop portal with global shortcuts (a fake of the
test's own: no installed portal offers them here): the app binds its keys there, a shortcut's
activation toggles the notch, and the keys page says the keys work through the desktop.

usage: notch_on_wayland.py <halvane executable> [test class …]   (all classes without one)
"""

import json
import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_session import (MutterSession, SwaySession, ask_probe, at_rest, cannot_run,  # noqa: E402
                             compositor_warnings, read_text, run_tests, start_for_class, x_screen_pixels)

HALVANE = None
DRAG_SOURCE = None  # the tests' drag source (tests/App), from HALVANE_DRAG_SOURCE or beside the build's app
CENTRE = 960


def shown_text(session, name, timeout=15, expected=None):
    """The text of the app's item `name` (a field, a note), once a window shows it; None while none
    does. With `expected`, it waits until the item shows that text, as the last of the keys typed
    may still be on their way, and gives what it shows then. With no timeout it asks once, for an
    item that should be gone: waiting for it to appear would only wait out the session's least
    deadline."""
    shown = [None]

    def ask():
        try:
            shown[0] = ask_probe(session, "text " + name).get("text")
        except OSError:
            shown[0] = None
        return shown[0] == expected if expected is not None else shown[0]
    if timeout:
        session.wait_for(ask, timeout=timeout)
    else:
        ask()
    return shown[0]


class SwayNotch:
    """A terminal, then the app, in one session of sway, and what the tests read of it."""

    xwayland = False
    app_env = {}
    portal = False  # a desktop portal with global shortcuts runs on the session bus
    sway_config = ()  # the user's own lines for sway's config
    terminal = "stty -echo; cat > $HOME/typed.txt"  # what the terminal runs: what is typed lands in typed.txt

    @classmethod
    def setUpClass(cls):
        cls.sway = SwaySession(xwayland=cls.xwayland, config=cls.sway_config)
        start_for_class(cls.sway, cls.startApp)

    @classmethod
    def startApp(cls):
        sway = cls.sway
        sway.make_file("typed.txt", "")
        # The terminal has the keyboard when the app starts; what is typed lands in typed.txt.
        sway.spawn_terminal(cls.terminal)
        assert sway.wait_for(lambda: sway.swaymsg("-t", "get_tree") and cls.focused_app() == "foot"), \
            "the terminal didn't start"
        cls.portal_running = cls.portal and sway.start_fake_portal()
        cls.app, cls.app_log = sway.start_app(HALVANE, env=cls.app_env)
        assert sway.wait_for(lambda: cls.closed_notch_shown(), timeout=30), \
            "no notch at the top centre: " + cls.log_text()

    @classmethod
    def tearDownClass(cls):
        cls.sway.stop()

    @classmethod
    def log_text(cls):
        return read_text(cls.app_log)

    @classmethod
    def focused_app(cls):
        node = cls.sway.focused_node()
        if node is None:
            return None
        return node.get("app_id") or (node.get("window_properties") or {}).get("class") or node["type"]

    # What the screen shows at the top centre: the closed notch (a dark band about 180 pixels
    # wide, under 30 high), or the open panel (dark, about 650 wide and 170 high) with its content.
    @classmethod
    def closed_notch_shown(cls):
        shot = cls.sway.screenshot()
        return (shot.dark_share(CENTRE - 70, 2, CENTRE + 70, 18) > 0.9
                and shot.light_share(CENTRE - 400, 2, CENTRE - 200, 18) > 0.95
                and shot.light_share(CENTRE - 250, 60, CENTRE + 250, 300) > 0.95)

    @classmethod
    def open_panel_shown(cls):
        shot = cls.sway.screenshot()
        return (shot.dark_share(CENTRE - 70, 2, CENTRE + 70, 18) > 0.9
                and shot.dark_share(CENTRE - 250, 40, CENTRE + 250, 140) > 0.7
                and shot.light_share(CENTRE - 600, 40, CENTRE - 450, 140) > 0.95)

    def link(self, url):
        out = self.sway.run([HALVANE, url])
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)

    def typed(self):
        # A terminal's report of a click holds bytes that are no text.
        with open(os.path.join(self.sway.home, "typed.txt"), errors="replace") as f:
            return f.read()

    def type_into_terminal(self, word):
        self.assertTrue(self.sway.type_text(word + "\n"))
        self.assertTrue(self.sway.wait_for(lambda: word in self.typed(), timeout=5),
                        f"{word!r} didn't reach the terminal: {self.typed()!r}")

    def setUp(self):
        self.sway.move_pointer(CENTRE, 900)
        self.assertTrue(self.sway.wait_for(self.closed_notch_shown, timeout=5), "the notch didn't close")

    def probe(self, request):
        return ask_probe(self.sway, request)

    def engage(self):
        """Rests the pointer on the open panel, as a hand does before it leaves: until the panel
        has taken the moves."""
        moves = self.probe("input")["moves"]
        self.sway.move_pointer(CENTRE, 100)
        self.sway.move_pointer(CENTRE + 2, 102)
        self.assertTrue(self.sway.wait_for(lambda: self.probe("input")["moves"] > moves),
                        "the open panel never took the pointer")

    def field_point(self, name):
        """Where the open panel's item `name` rests on the screen, once its spring has settled."""
        left = CENTRE - self.probe("items")["windows"][0]["rect"][2] // 2

        def at():
            found = [i.get("at") for i in self.probe("items")["items"] if name in i["path"]]
            return found[0] if found else None

        point = self.sway.wait_for(at_rest(at))
        self.assertTrue(point, f"no {name} in the open panel")
        return point[0] + left, point[1]


class NotchOnSway(SwayNotch):
    """Shared by the native and the XWayland runs."""

    def test_a_start_takes_no_focus(self):
        self.assertEqual(self.focused_app(), "foot")
        self.type_into_terminal("hello")

    def test_link_opens_and_closes(self):
        self.link("halvane://open?tab=later")
        self.assertTrue(self.sway.wait_for(self.open_panel_shown), "the link didn't open the notch")
        self.link("halvane://close")
        self.assertTrue(self.sway.wait_for(self.closed_notch_shown), "the link didn't close the notch")

    # A link that reaches the open notch while the pointer rests in it changes the tab and leaves
    # it engaged: leaving closes it, as it did before the link.
    def test_link_to_the_open_notch_under_the_pointer(self):
        self.link("halvane://open?tab=later")
        self.assertTrue(self.sway.wait_for(self.open_panel_shown), "the link didn't open the notch")
        self.engage()
        self.link("halvane://open?tab=clipboard")
        self.assertTrue(self.sway.wait_for(lambda: self.probe("values")["notch"]["tab"] == "clipboard"),
                        "the second link didn't change the tab")
        self.sway.move_pointer(CENTRE, 900)
        self.assertTrue(self.sway.wait_for(self.closed_notch_shown), "leaving didn't close the notch")

    # The open panel's menu opens inside the panel's own surface (no popup surface of its own,
    # which a layer surface's parent would have to place): it is drawn there, and a click on an
    # entry reaches it. Items report points in the window; natively the window's place on the
    # screen is the compositor's, centred at the top.
    def test_y_menu_opens_inside_the_panel(self):
        self.sway.move_pointer(CENTRE, 5)
        self.sway.move_pointer(CENTRE + 2, 6)
        self.assertTrue(self.sway.wait_for(self.open_panel_shown), "resting on the notch didn't open it")
        window = self.probe("items")["windows"][0]["rect"]
        left = 0 if self.xwayland else CENTRE - window[2] // 2

        def point(item):
            return item["at"][0] + left, item["at"][1]
        def button():
            found = [i.get("at") for i in self.probe("items")["items"] if i["path"].endswith("openHeader/Row/headerMenuButton")]
            return found[0] if found else None
        # The panel's spring has come to rest when the button stays where it is.
        at = self.sway.wait_for(at_rest(button))
        self.assertTrue(at, "no menu button in the open panel")
        self.sway.click(*point({"at": at}))
        entries = self.sway.wait_for(lambda: [i for i in self.probe("items")["items"]
                                              if i["kind"] == "menuitem" and i["text"].startswith("Settings")])
        self.assertTrue(entries and "at" in entries[0], "the menu didn't open, or nothing reaches its entries")
        x, y = point(entries[0])
        self.assertGreater(self.sway.screenshot().dark_share(x - 40, y - 6, x + 40, y + 6), 0.6,
                           "the menu isn't drawn where its entry is")
        self.sway.click(x, y)
        try:
            self.assertTrue(self.sway.wait_for(lambda: "settings" in [w["id"] for w in self.probe("items")["windows"]]),
                            "the menu's entry didn't open the settings")
        finally:
            self.probe("close")
            self.sway.move_pointer(CENTRE, 900)

    # The Clipboard tab's cycle badge and its help say what the key does on this session: nothing
    # until the user binds a key where no portal binds it, each press a step where one does.
    def test_clipboard_tip_says_what_the_key_does(self):
        word = f"tip-{time.monotonic_ns()}"
        self.assertEqual(self.sway.run(["sh", "-c", f"wl-copy '{word}' >/dev/null 2>&1"]).returncode, 0)
        self.link("halvane://open?tab=clipboard")
        try:
            tip = shown_text(self.sway, "cycleBadgeTip")
            # The badge shows the key's caps only where the key is bound, as its help says.
            caps = shown_text(self.sway, "cycleKeyCap", timeout=0)
            unbound = shown_text(self.sway, "cycleUnbound", timeout=0)
            if self.portal and self.portal_running:
                self.assertEqual((caps, unbound), ("Super", None))
                self.assertEqual(tip, "Press Super+Shift+V anywhere to step through history; the item shown is "
                                      "pasted 0.8 s after the last press")
            else:
                self.assertEqual((caps, unbound), (None, "Not bound"), "the badge shows key caps where none is bound")
                self.assertEqual(tip, "Not bound on this desktop until you bind a key to it (Settings › Clipboard "
                                      "says how); then each press steps to an older item, and the item shown is "
                                      "pasted 0.8 s after the last press")
        finally:
            self.link("halvane://close")

    def test_hover_opens(self):
        self.assertTrue(self.sway.move_pointer(CENTRE, 5))
        self.sway.move_pointer(CENTRE + 2, 6)  # a second move, as a hand makes
        self.assertTrue(self.sway.wait_for(self.open_panel_shown), "resting on the notch didn't open it")
        self.sway.move_pointer(CENTRE, 900)
        self.assertTrue(self.sway.wait_for(self.closed_notch_shown), "leaving didn't close the notch")


class NativeNotch(NotchOnSway, unittest.TestCase):
    xwayland = False

    # One line per fact. Run after the tests that type through many keyboards (each wtype is a
    # new one). When the last of them goes while the open panel holds the keys, sway 1.7 sends the
    # panel's surface two keyboard leaves in a row, with no request of the app between them, and Qt
    # warns of the second (the app's log keeps the first such line): a session whose seat has a
    # keyboard of its own never loses its last one.
    def test_log_tells_the_choice(self):
        log = self.log_text()
        self.assertEqual(log.count("the notch is a layer surface"), 1, log)
        self.assertNotIn("is taken by another app", log)
        # No portal binds keys here: the log says the desktop owns them, once, and no key is
        # said to be refused.
        self.assertEqual(log.count("on Wayland the desktop owns global keys"), 1, log)
        self.assertNotIn("couldn't register the hot key", log)
        self.assertLessEqual(log.count("wl_keyboard.leave"), 1, log)
        # sway's log has no complaint of what the app asked of it.
        warnings = compositor_warnings(self.sway)
        self.assertFalse(warnings, "\n".join(warnings))

    # The toggle link opens the panel with the keyboard (as the hot key does): what is typed goes
    # to its command bar, Escape closes the bar and then the panel, and the terminal has the keys
    # again.
    def test_open_panel_takes_typing(self):
        self.link("halvane://toggle")
        self.assertTrue(self.sway.wait_for(self.open_panel_shown), "the toggle link didn't open the notch")
        self.assertTrue(self.sway.type_text("zebra"))
        self.assertEqual(shown_text(self.sway, "commandField", timeout=5, expected="zebra"), "zebra",
                         "what was typed didn't reach the open panel's command bar")
        self.assertNotIn("zebra", self.typed())
        # The first Escape closes the command bar, the second the panel.
        self.assertTrue(self.sway.press_key("Escape"))
        self.assertTrue(self.sway.wait_for(lambda: shown_text(self.sway, "commandField", timeout=0) is None),
                        "Escape didn't close the command bar")
        self.assertTrue(self.sway.press_key("Escape"))
        self.assertTrue(self.sway.wait_for(self.closed_notch_shown), "Escape didn't reach the open panel")
        self.type_into_terminal("back")

    def open_with_keyboard(self, url):
        """Opens the panel by `url`, as the hot key does: it takes the keyboard from the terminal."""
        self.link(url)
        self.assertTrue(self.sway.wait_for(lambda: self.focused_app() != "foot"),
                        f"{url}: the open panel didn't take the keyboard")

    # However the notch closes (a link, the pointer leaving, the hot key's toggle, a command-bar
    # action), the window that had the keyboard has it again: sway's tree shows it focused and
    # typing reaches it; at the output's scale 2 and 1. Then the command bar opens again, and a
    # window opened next takes the keyboard.
    def test_keyboard_comes_back_however_the_notch_closes(self):
        def by_link():
            self.link("halvane://close")

        def by_pointer():
            # The pointer engages the open panel, then leaves it.
            self.engage()
            self.sway.move_pointer(CENTRE, 1000)

        def by_toggle():
            self.link("halvane://toggle")

        def by_action():
            word = "Pick a colour"
            self.assertTrue(self.sway.type_text(word))
            self.assertEqual(shown_text(self.sway, "commandField", timeout=5, expected=word), word,
                             "the command bar didn't take the typing")
            self.assertTrue(self.sway.press_key("Return"))

        closes = (("open?tab=later", by_link), ("toggle", by_pointer), ("toggle", by_toggle), ("toggle", by_action))
        try:
            for scale in ("2", "1"):
                self.assertTrue(self.sway.swaymsg("output", "HEADLESS-1", "scale", scale))
                for url, close in closes:
                    with self.subTest(scale=scale, close=close.__name__):
                        self.open_with_keyboard("halvane://" + url)
                        close()
                        self.assertTrue(self.sway.wait_for(lambda: self.focused_app() == "foot"),
                                        f"the terminal didn't get the keyboard back: {self.focused_app()}")
                        self.type_into_terminal(f"back-{scale}-{close.__name__}")
        finally:
            self.sway.swaymsg("output", "HEADLESS-1", "scale", "1")
            self.sway.move_pointer(CENTRE, 900)
        self.assertTrue(self.sway.wait_for(self.closed_notch_shown), "the notch didn't close")
        # The command bar opens again after an action closed the notch.
        self.open_with_keyboard("halvane://toggle")
        self.assertTrue(self.sway.type_text("Grab text"))
        self.assertEqual(shown_text(self.sway, "commandField", timeout=5, expected="Grab text"), "Grab text")
        self.link("halvane://close")
        self.assertTrue(self.sway.wait_for(lambda: self.focused_app() == "foot"))
        # A window opened next takes the keyboard; once it is gone the terminal has it again.
        other = self.sway.spawn(["foot", "-a", "next-window", "sleep", "600"])
        try:
            self.assertTrue(self.sway.wait_for(lambda: self.focused_app() == "next-window"),
                            f"a new window didn't take the keyboard: {self.focused_app()}")
        finally:
            os.killpg(other.pid, 15)
        self.assertTrue(self.sway.wait_for(lambda: self.focused_app() == "foot"))
        self.type_into_terminal("last")

    # sway binds the keys: the keys page gives the line for sway's config, with the command
    # that toggles the notch, and offers no combination as bound. Run last: the settings window
    # then has the keyboard.
    def test_z_keys_page_gives_the_bindsym_line(self):
        self.link("halvane://settings")
        line = shown_text(self.sway, "desktopKeysLine")
        self.assertEqual(line, f"bindsym Ctrl+Alt+Space exec {HALVANE} halvane://toggle")
        self.assertIn("sway's config", shown_text(self.sway, "desktopKeysNote"))
        self.assertIsNone(shown_text(self.sway, "desktopKeysAdd", timeout=0))
        # No key is bound until the user binds one: no key caps show as if it were, and the
        # desktop's binding steps and pastes as the page says.
        for keys in ("toggleKeys", "cycleKeys", "laterKeys"):
            self.assertIsNone(shown_text(self.sway, keys, timeout=0), keys)
        self.assertEqual(shown_text(self.sway, "unboundKey"), "Not bound")
        self.assertEqual(shown_text(self.sway, "openOnHoverRowSubtitle"), "Or click it, or press the key you bind below")
        self.assertEqual(shown_text(self.sway, "cycleKeyRowSubtitle"),
                         "Not bound until you bind it (see Clipboard); then each press steps to an older item, and "
                         "the item shown is pasted 0.8 s after the last press")


# The table of openings and closings has a session of its own: it types through many
# keyboards, and its own test entry keeps each entry within its time.
class NativeNotchKeys(SwayNotch, unittest.TestCase):
    xwayland = False

    # Every way the notch opens against every way it closes, judged by where typed text lands:
    # the pointer's opening leaves the keys with the terminal (its text lands in the terminal's
    # file, the panel's command bar gets none); a link, the toggle or a click into the panel's
    # field gives them to the panel (its text shows in the field, none in the terminal's file).
    # However it closes, the terminal has the keys again and what is typed next lands there.
    # The pointer's opening leaves Escape and an action's Return with the terminal, so they
    # don't close it: those rows are the field click's.
    # A file dragged onto the notch from another program's window opens it on the shelf without
    # the keyboard. sway gives the keys to the window the drag starts from when it is pressed,
    # so that window has them through the drop and after, and what is typed lands there (the
    # source prints its keys), never in the panel. Carried away and let go on the source again,
    # the file is refused there and the notch closes behind it; dropped on the open panel, the
    # file lands on the shelf (its tile shows, the settings hold it) and the notch closes as the
    # hover's does: the pointer leaving, a link, a click on the terminal, which then has the keys.
    # Escape goes to the source then, as it goes to the terminal after the hover's opening: it
    # has no row.
    def test_keys_land_where_each_opening_and_closing_puts_them(self):
        def hover():
            self.sway.move_pointer(CENTRE, 5)
            self.sway.move_pointer(CENTRE + 2, 6)

        def hover_and_click_field():
            # The pointer opens the notch on the tab it showed last: Later, as a link leaves it.
            self.link("halvane://open?tab=later")
            self.assertTrue(self.sway.wait_for(self.open_panel_shown), "the link didn't open the notch")
            self.link("halvane://close")
            self.assertTrue(self.sway.wait_for(lambda: self.closed_notch_shown() and self.focused_app() == "foot"))
            hover()
            self.assertTrue(self.sway.wait_for(self.open_panel_shown), "resting on the notch didn't open it")
            self.sway.click(*self.field_point("laterField"))

        def link():
            self.link("halvane://open?tab=later")

        def toggle():
            self.link("halvane://toggle")

        def leave():
            self.engage()  # the panel first, as a hand does
            self.sway.move_pointer(CENTRE, 900)

        def link_close():
            self.link("halvane://close")

        def escape():
            # The first Escape closes the command bar where it shows and leaves the panel open, the
            # next closes the panel. The closing is awaited for a short while only, so a dead Escape
            # can't pass by the panel closing some other way much later.
            if shown_text(self.sway, command, timeout=0) is not None:
                self.assertTrue(self.sway.press_key("Escape"))
                self.assertTrue(self.sway.wait_for(lambda: shown_text(self.sway, command, timeout=0) is None),
                                "Escape didn't close the command bar")
                self.assertTrue(self.open_panel_shown(), "the command bar's Escape closed the panel too")
            self.assertTrue(self.sway.press_key("Escape"))
            deadline = time.monotonic() + 15
            while not self.closed_notch_shown():
                self.assertLess(time.monotonic(), deadline, "Escape didn't close the panel")
                time.sleep(0.2)

        def click_terminal():
            self.sway.click(CENTRE, 700)

        def action():
            self.assertTrue(self.sway.press_key("Return"))

        terminal, command, later = None, "commandField", "laterField"
        rows = (
            ("hover", hover, terminal, "leave", leave),
            ("hover", hover, terminal, "link", link_close),
            ("hover", hover, terminal, "click outside", click_terminal),
            ("field click", hover_and_click_field, later, "Escape", escape),
            ("field click", hover_and_click_field, later, "click outside", click_terminal),
            ("field click", hover_and_click_field, later, "link", link_close),
        ) + tuple((name, opening, command, how, close)
                  for name, opening in (("link", link), ("toggle", toggle))
                  for how, close in (("leave", leave), ("link", link_close), ("Escape", escape),
                                     ("click outside", click_terminal), ("action", action)))
        for opening, open_notch, field, how, close in rows:
            with self.subTest(opening=opening, close=how):
                self.link("halvane://close")
                self.sway.move_pointer(CENTRE, 900)
                self.assertTrue(self.sway.wait_for(lambda: self.closed_notch_shown() and self.focused_app() == "foot"))
                open_notch()
                self.assertTrue(self.sway.wait_for(self.open_panel_shown), "the notch didn't open")
                # The action row types an action's name; Return runs it.
                word = "Pick a colour" if how == "action" else f"{opening}{how}".replace(" ", "")
                if field is terminal:
                    self.type_into_terminal(word)
                    self.assertIsNone(shown_text(self.sway, command, timeout=0), "the open panel took the keys")
                    self.assertEqual(self.focused_app(), "foot")
                else:
                    self.assertTrue(self.sway.type_text(word))
                    self.assertEqual(shown_text(self.sway, field, timeout=5, expected=word), word,
                                     "what was typed didn't reach the open panel")
                    self.assertNotIn(word, self.typed(), "what was typed reached the terminal")
                close()
                self.assertTrue(self.sway.wait_for(self.closed_notch_shown), "the notch didn't close")
                self.assertTrue(self.sway.wait_for(lambda: self.focused_app() == "foot"),
                                f"the terminal hasn't the keyboard back: {self.focused_app()}")
                self.type_into_terminal(f"{opening}{how}after".replace(" ", ""))
                self.assertIsNone(shown_text(self.sway, command, timeout=0), "the closed panel kept the keys")

        # The drag source floats over the terminal at the left and takes the keyboard when pressed,
        # not when it appears.
        self.assertTrue(self.sway.swaymsg("for_window", "[app_id=dragsource]",
                                          '"floating enable, move position 100 500"'))
        self.assertTrue(self.sway.swaymsg("no_focus", "[app_id=dragsource]"))
        grip, notch, panel = (200, 550), (CENTRE, 5), (CENTRE, 100)
        drag = {}

        def drag_onto_notch():
            drag["file"] = self.sway.make_file(f"dragged-{time.monotonic_ns()}.txt", "keep me\n")
            drag["source"], drag["log"] = self.start_drag_source(drag["file"])
            self.sway.hold(*grip)
            drag["held"] = True
            self.sway.carry(grip, notch)
            self.sway.carry(notch, (CENTRE + 2, 6), steps=1)
            self.assertTrue(self.sway.wait_for(self.open_panel_shown), "the drag didn't open the notch")
            self.assertTrue(self.sway.wait_for(self.shelf_shown), "the drag didn't open the shelf")

        def drag_and_drop():
            drag_onto_notch()
            self.sway.carry(notch, panel)
            self.sway.carry(panel, (CENTRE + 2, 102), steps=1)
            self.sway.let_go()
            drag["held"] = False
            self.assertTrue(self.sway.wait_for(lambda: self.source_said(drag["log"])), "the drop wasn't answered")
            self.assertEqual(self.source_said(drag["log"]), ["copy"], "the panel didn't take the file as a copy")
            self.assertTrue(self.sway.wait_for(lambda: drag["file"] in self.shelved()),
                            f"the dropped file isn't on the shelf: {self.shelved()}")
            self.assertIn(drag["file"], self.shelf_kept(), "the shelf didn't keep the file")

        def carry_back_and_drop():
            self.sway.carry((CENTRE + 2, 6), grip)
            self.sway.let_go()
            drag["held"] = False
            self.assertTrue(self.sway.wait_for(lambda: self.source_said(drag["log"])), "the drop wasn't answered")
            self.assertEqual(self.source_said(drag["log"]), ["ignore"], "the source's own window took the file")

        source = "dragsource"
        drag_rows = (
            ("drag", drag_onto_notch, "carried away", carry_back_and_drop, source),
            ("drop", drag_and_drop, "leave", leave, source),
            ("drop", drag_and_drop, "link", link_close, source),
            ("drop", drag_and_drop, "click outside", click_terminal, "foot"),
        )
        for opening, open_notch, how, close, keeper in drag_rows:
            with self.subTest(opening=opening, close=how):
                self.link("halvane://close")
                self.sway.move_pointer(CENTRE, 900)
                self.assertTrue(self.sway.wait_for(lambda: self.closed_notch_shown() and self.focused_app() == "foot"))
                try:
                    open_notch()
                    self.assertEqual(self.focused_app(), source, "the pressed source hasn't the keyboard")
                    word = f"{opening}{how}".replace(" ", "")
                    if opening == "drop":
                        # Open after the drop, the panel leaves the keys with the source.
                        self.assertTrue(self.open_panel_shown(), "the drop closed the notch")
                        self.type_into_source(drag["log"], word)
                        self.assertIsNone(shown_text(self.sway, command, timeout=0), "the open panel took the keys")
                        self.assertNotIn(word, self.typed(), "what was typed reached the terminal")
                    close()
                    self.assertTrue(self.sway.wait_for(self.closed_notch_shown), "the notch didn't close")
                    self.assertTrue(self.sway.wait_for(lambda: self.focused_app() == keeper),
                                    f"{keeper} hasn't the keyboard: {self.focused_app()}")
                    if keeper == source:
                        self.type_into_source(drag["log"], word + "after")
                    else:
                        self.type_into_terminal(word + "after")
                    self.assertIsNone(shown_text(self.sway, command, timeout=0), "the closed panel kept the keys")
                    if opening == "drag":
                        self.assertNotIn(drag["file"], self.shelf_kept(), "a file carried away reached the shelf")
                finally:
                    if drag.pop("held", False):
                        self.sway.let_go()
                    self.stop_drag_source(drag.pop("source", None))

    def shelf_shown(self):
        return any(shown_text(self.sway, name, timeout=0) is not None for name in ("shelfHeader", "shelfEmptyDetail"))

    def shelved(self):
        """The paths of the files the open shelf shows as tiles."""
        return {i.get("row") for i in self.probe("items")["items"] if i["path"].endswith("shelfTile#double")}

    def shelf_kept(self):
        """The paths the shelf keeps in the settings, which it writes as a file lands on it."""
        settings = read_text(os.path.join(self.sway.home, ".config", "halvane", "settings.json"))
        return json.loads(settings or "{}").get("shelfFiles", [])

    def start_drag_source(self, path):
        """Another program's window (as a file manager's, a native Wayland client) that drags the
        file at `path` once pressed and moved, and prints the keys it gets; once on screen, where
        the session floats it."""
        self.assertTrue(DRAG_SOURCE and os.access(DRAG_SOURCE, os.X_OK), f"no drag source at {DRAG_SOURCE}")
        log = os.path.join(self.sway.root, f"dragsource-{time.monotonic_ns()}.log")
        process = self.sway.spawn([DRAG_SOURCE, "--keys", path, "100", "500", "200", "100"],
                                  env={"QT_QPA_PLATFORM": "wayland"}, log=log)
        placed = self.sway.wait_for(lambda: "ready" in read_text(log) and (self.sway.node("dragsource") or {})
                                    .get("rect") == {"x": 100, "y": 500, "width": 200, "height": 100})
        self.assertTrue(placed, f"the drag source isn't on screen: {read_text(log)}")
        return process, log

    def stop_drag_source(self, process):
        if process is not None:
            process.terminate()
            process.wait(10)
            self.sway.wait_for(lambda: self.sway.node("dragsource") is None)

    @staticmethod
    def source_said(log):
        """What the drag source answered of its drag: the drop's action, once it is done."""
        return [line for line in read_text(log).splitlines() if line in ("copy", "move", "link", "ignore")]

    def type_into_source(self, log, word):
        def got():
            return "".join(line[4:] for line in read_text(log).splitlines() if line.startswith("key "))
        self.assertTrue(self.sway.type_text(word))
        self.assertTrue(self.sway.wait_for(lambda: word in got(), timeout=5),
                        f"{word!r} didn't reach the source: {got()!r}")


# sway as it comes: each window has a title bar sway draws (drawn white here, so the screen
# checks still tell the dark notch from what is under it), and a layout may show windows as
# tabs. The terminal prints a line to select; a second terminal beside it keeps what is typed
# into it in other.txt and has lines to scroll back to, drawn at its right, clear of the notch.
class NativeNotchTitles(SwayNotch, unittest.TestCase):
    xwayland = False
    sway_config = ("default_border normal", "font monospace 8") + tuple(
        f"client.{state} #ffffff #ffffff #000000 #ffffff #ffffff" for state in ("focused", "focused_inactive", "unfocused"))
    terminal = "stty -echo; echo pick-these-words; cat > $HOME/typed.txt"

    @classmethod
    def startApp(cls):
        super().startApp()
        sway = cls.sway
        sway.make_file("other.txt", "")
        sway.spawn(["foot", "-a", "other", "-o", "colors.background=ffffff", "-o", "colors.foreground=000000",
                    "sh", "-c", "stty -echo; seq -f '%60.0f' 1 300; cat > $HOME/other.txt"])
        assert sway.wait_for(lambda: cls.focused_app() == "other"), "the second terminal didn't start"

    # Each check starts from the closed notch, whatever the last one left.
    def setUp(self):
        self.link("halvane://close")
        self.sway.swaymsg("layout", "splith")
        super().setUp()

    def written(self, name):
        return read_text(os.path.join(self.sway.home, name))

    def type_into(self, app, word):
        self.assertTrue(self.sway.type_text(word + "\n"))
        name = {"foot": "typed.txt", "other": "other.txt"}[app]
        self.assertTrue(self.sway.wait_for(lambda: word in self.written(name), timeout=5),
                        f"{word!r} didn't reach {app}: {self.written(name)!r}")

    def open_with_keyboard(self):
        self.link("halvane://close")
        self.sway.swaymsg("[app_id=foot]", "focus")
        self.assertTrue(self.sway.wait_for(lambda: self.closed_notch_shown() and self.focused_app() == "foot"))
        self.link("halvane://open?tab=later")
        self.assertTrue(self.sway.wait_for(self.open_panel_shown), "the link didn't open the notch")
        self.assertTrue(self.sway.wait_for(lambda: self.focused_app() is None),
                        f"the open panel didn't take the keyboard: {self.focused_app()}")

    def title_point(self, app):
        """A point on the title bar (or tab) of `app`'s window, clear of the open panel at the top
        centre."""
        node = self.sway.node(app)
        deco, rect = node["deco_rect"], node["rect"]
        x = 300 if rect["x"] < CENTRE and deco["x"] < CENTRE else 1600
        return x, rect["y"] - deco["height"] // 2 if deco["y"] + deco["height"] <= rect["y"] else deco["height"] // 2

    # A click on a window's title bar, or on its tab, closes a notch that holds the keys, and the
    # window clicked has them: the next word typed lands there. sway draws title bars and tabs
    # itself, so only sway knows of such a click.
    def test_a_click_on_a_title_or_tab_closes_it_and_focuses_that_window(self):
        for layout in ("splith", "tabbed"):
            for app in ("other", "foot"):
                with self.subTest(layout=layout, clicked=app):
                    self.assertTrue(self.sway.swaymsg("layout", layout))
                    self.open_with_keyboard()
                    self.sway.click(*self.title_point(app))
                    self.assertTrue(self.sway.wait_for(self.closed_notch_shown), "the click didn't close the notch")
                    self.assertTrue(self.sway.wait_for(lambda: self.focused_app() == app),
                                    f"{app} hasn't the keyboard: {self.focused_app()}")
                    self.type_into(app, f"title-{layout}-{app}")
                    self.assertIsNone(shown_text(self.sway, "laterField", timeout=0), "the closed panel kept the keys")

    # The click that closes the notch also does what it was aimed to: as the first of a double
    # click on the terminal's word, it selects that word with the second (the primary selection
    # holds it), and the terminal has the keys. (A drag through the tests' virtual pointer
    # selects nothing in this terminal even with the notch closed.)
    def test_the_closing_click_lands_where_it_was_aimed(self):
        self.assertEqual(self.sway.run(["sh", "-c", "printf none | wl-copy --primary >/dev/null 2>&1"]).returncode, 0)
        self.open_with_keyboard()
        rect = self.sway.node("foot")["rect"]
        self.sway.click(rect["x"] + 20, rect["y"] + 8)
        self.sway.pointer.button(True)
        self.sway.let_go()
        self.assertTrue(self.sway.wait_for(self.closed_notch_shown), "the click didn't close the notch")
        primary = self.sway.wait_for(lambda: self.sway.run(["wl-paste", "--primary", "--no-newline"]).stdout
                                     == "pick-these-words", timeout=5)
        self.assertTrue(primary, "the double click that closed the notch selected nothing: "
                        + repr(self.sway.run(["wl-paste", "--primary", "--no-newline"]).stdout))
        self.assertTrue(self.sway.wait_for(lambda: self.focused_app() == "foot"), self.focused_app())
        self.type_into("foot", "selected")

    # The wheel over another window scrolls it back while the open panel holds the keys: the
    # window's picture moves.
    def test_the_wheel_scrolls_another_window(self):
        self.open_with_keyboard()
        # The lines' numbers, at the window's right; the pointer (which the pictures show) rests
        # beside them.
        rect = self.sway.node("other")["rect"]
        box = (rect["x"] + 20, rect["y"] + 300, rect["x"] + 540, rect["y"] + rect["height"] - 20)

        def picture():
            shot = self.sway.screenshot()
            return [shot.pixel(x, y) for y in range(box[1], box[3], 3) for x in range(box[0], box[2], 7)]
        before = picture()
        self.sway.scroll(rect["x"] + 800, 800, -10)
        self.assertTrue(self.sway.wait_for(lambda: picture() != before, timeout=5),
                        "the wheel over the other terminal didn't scroll it")
        self.link("halvane://close")


# Two screens side by side, the notch set to follow the pointer (as it is by default): resting
# on the second screen, the pointer takes the notch there as a link opens it, and the panel
# there takes the keys; back on the first, the next opening is there again.
class NativeNotchTwoScreens(SwayNotch, unittest.TestCase):
    xwayland = False

    @classmethod
    def startApp(cls):
        super().startApp()
        sway = cls.sway
        assert sway.swaymsg("create_output"), "no second output"
        assert sway.swaymsg("output", "HEADLESS-2", "resolution", "1920x1080", "position", "1920", "0",
                            "bg", "#ffffff", "solid_color")
        sway.move_pointer(CENTRE, 900)
        sway.pointer.size = (3840, 1080)  # the virtual pointer's positions span both screens now
        sway.swaymsg("focus", "output", "HEADLESS-1")

    def notch_on(self, output, shown):
        shot = self.sway.screenshot(output)
        return shown(shot)

    @staticmethod
    def open_in(shot):
        return (shot.dark_share(CENTRE - 70, 2, CENTRE + 70, 18) > 0.9
                and shot.dark_share(CENTRE - 250, 40, CENTRE + 250, 140) > 0.7)

    @staticmethod
    def nothing_in(shot):
        return shot.light_share(CENTRE - 250, 2, CENTRE + 250, 140) > 0.95

    @staticmethod
    def no_panel_in(shot):
        """No open panel below the top band (the closed notch may show there)."""
        return shot.light_share(CENTRE - 250, 40, CENTRE + 250, 300) > 0.95

    def test_the_notch_opens_on_the_screen_with_the_pointer(self):
        # The way back opens the notch at once after the last closing, while that is still being
        # drawn on the screen it leaves: the move must draw it on the pointer's screen all the same.
        for there, other, x in (("HEADLESS-2", "HEADLESS-1", 1920 + 700), ("HEADLESS-1", "HEADLESS-2", 700)):
            with self.subTest(pointer_on=there):
                self.assertTrue(self.sway.swaymsg("seat", "-", "cursor", "set", str(x), "600"))
                self.link("halvane://toggle")
                try:
                    self.assertTrue(self.sway.wait_for(lambda: self.notch_on(there, self.open_in)),
                                    f"the notch didn't open on {there}, where the pointer rests")
                    self.assertTrue(self.notch_on(other, self.nothing_in), f"the open notch shows on {other} too")
                    word = f"on-{there}"
                    self.assertTrue(self.sway.type_text(word))
                    self.assertEqual(shown_text(self.sway, "commandField", timeout=5, expected=word), word,
                                     "the panel on the pointer's screen didn't take the keys")
                finally:
                    self.link("halvane://close")
                self.assertTrue(self.sway.wait_for(lambda: self.focused_app() == "foot"), self.focused_app())


    # A screen plugged in while the notch is open with the keys on the second: sway moves the focus
    # itself as it makes the new screen's workspace, which is no click of the user's, so the panel
    # stays open with the keys; a click on a window afterwards still closes it (sway may leave the
    # focus on the new workspace then). Last: the third screen stays.
    def test_z_a_screen_added_leaves_the_open_notch_open(self):
        there = "HEADLESS-2"
        self.assertTrue(self.sway.swaymsg("seat", "-", "cursor", "set", str(1920 + 700), "600"))
        self.link("halvane://toggle")
        try:
            self.assertTrue(self.sway.wait_for(lambda: self.notch_on(there, self.open_in)),
                            f"the notch didn't open on {there}")
            before = {o["name"] for o in self.sway.swaymsg("-t", "get_outputs")}
            self.assertTrue(self.sway.swaymsg("create_output"), "no third output")
            added = self.sway.wait_for(lambda: {o["name"] for o in self.sway.swaymsg("-t", "get_outputs")} - before)
            self.assertTrue(added, "sway made no output")
            # What sway told of the new screen came before what is typed now: the word lands in the
            # open panel, which still shows.
            self.assertTrue(self.sway.type_text("screen-added"))
            self.assertEqual(shown_text(self.sway, "commandField", timeout=5, expected="screen-added"), "screen-added",
                             "the open panel lost the keys as a screen was added: " + self.log_text())
            self.assertTrue(self.probe("items")["notchOpen"], "the notch closed as a screen was added")
            self.assertTrue(self.notch_on(there, self.open_in), f"the open notch isn't drawn on {there}")
            # The virtual pointer's positions span the wider desktop now.
            self.sway.pointer.size = (max(o["rect"]["x"] + o["rect"]["width"] for o in self.sway.swaymsg("-t", "get_outputs")),
                                      1080)
            self.sway.click(700, 600)
            self.assertTrue(self.sway.wait_for(lambda: not self.probe("items")["notchOpen"]),
                            "a click on a window didn't close the notch")
            self.assertTrue(self.sway.wait_for(lambda: self.notch_on(there, self.no_panel_in)),
                            f"the closed notch still shows open on {there}")
        finally:
            self.link("halvane://close")


# Two screens and no pointer device at all (a seat that never had one, as a machine with a
# keyboard alone): the notch can't follow a pointer, so a link opens it where it is, and the app
# stays up. The log says once why it stays put.
class NativeNotchNoPointer(SwayNotch, unittest.TestCase):
    xwayland = False
    notch_on = NativeNotchTwoScreens.notch_on
    open_in = staticmethod(NativeNotchTwoScreens.open_in)
    nothing_in = staticmethod(NativeNotchTwoScreens.nothing_in)

    @classmethod
    def startApp(cls):
        super().startApp()
        sway = cls.sway
        assert sway.swaymsg("create_output"), "no second output"
        assert sway.swaymsg("output", "HEADLESS-2", "resolution", "1920x1080", "position", "1920", "0",
                            "bg", "#ffffff", "solid_color")
        sway.swaymsg("focus", "output", "HEADLESS-1")

    # No virtual pointer: the seat must stay without one.
    def setUp(self):
        self.assertIsNone(self.sway.pointer)
        self.assertTrue(self.sway.wait_for(lambda: self.notch_on("HEADLESS-1", self.closed_notch_in)),
                        "the notch isn't closed on the first screen")

    @staticmethod
    def closed_notch_in(shot):
        return shot.dark_share(CENTRE - 70, 2, CENTRE + 70, 18) > 0.9 and shot.light_share(CENTRE - 250, 60, CENTRE + 250, 300) > 0.95

    def test_a_link_opens_it_where_it_is(self):
        for turn in range(2):
            with self.subTest(opening=turn):
                self.link("halvane://toggle")
                try:
                    self.assertTrue(self.sway.wait_for(lambda: self.notch_on("HEADLESS-1", self.open_in)),
                                    "a link didn't open the notch: " + self.log_text())
                    self.assertTrue(self.notch_on("HEADLESS-2", self.nothing_in), "the open notch shows on HEADLESS-2")
                    self.assertIsNone(self.app.poll(), "the app ended: " + self.log_text())
                    self.assertTrue(self.sway.type_text(f"keys-{turn}"))
                    self.assertEqual(shown_text(self.sway, "commandField", timeout=5, expected=f"keys-{turn}"),
                                     f"keys-{turn}", "the open notch didn't take the keys")
                finally:
                    self.link("halvane://close")
                self.assertTrue(self.sway.wait_for(lambda: self.focused_app() == "foot"), self.focused_app())
        self.assertEqual(self.log_text().count("no pointer"), 1, self.log_text())
        self.assertIsNone(self.app.poll(), "the app ended: " + self.log_text())


class XWaylandNotch(NotchOnSway, unittest.TestCase):
    xwayland = True
    app_env = {"HALVANE_PLATFORM": "x11"}
    portal = True
    # The terminal reports each click on it (a terminal's mouse reporting) into typed.txt too.
    terminal = "printf '\\033[?1000h'; stty raw -echo; cat > $HOME/typed.txt"

    # One line per fact; and sway's log has no complaint of what the app asked of it.
    def test_log_tells_the_choice(self):
        log = self.log_text()
        self.assertEqual(log.count("the notch runs through XWayland"), 1, log)
        warnings = compositor_warnings(self.sway)
        self.assertFalse(warnings, "\n".join(warnings))

    # A click beside the closed notch, within the window the open panel would fill, reaches the
    # terminal under it (the resting pointer's opening is test_hover_opens).
    def test_clicks_beside_the_closed_notch_reach_the_window_under_it(self):
        def clicks():
            return self.typed().count("\x1b[M ")
        for x, y in ((960, 262), (700, 200), (1300, 300), (1100, 500), (CENTRE + 330, 100)):
            with self.subTest(at=(x, y)):
                before = clicks()
                self.sway.click(x, y)
                self.assertTrue(self.sway.wait_for(lambda: clicks() > before, timeout=5),
                                f"the click at {x}, {y} didn't reach the terminal")
        self.assertTrue(self.closed_notch_shown())

    def need_portal(self):
        if not self.portal_running:
            cannot_run("the fake portal can't run here (it needs gdbus and python3-gi)")

    def activate(self, shortcut):
        self.assertIsNotNone(self.sway.portal_call("halvane.test.FakePortal.Activate", shortcut))

    # The app binds its three keys in one session at start, each with its purpose and its
    # combination as the preferred trigger, and says so; the toggle's activation opens the
    # notch, and the next one closes it, whichever window has the keyboard.
    def test_hot_key_through_the_portal(self):
        self.need_portal()
        self.assertTrue(self.sway.wait_for(lambda: "through the desktop's shortcuts portal" in self.log_text()),
                        self.log_text())
        bound = json.loads(self.sway.portal_call("halvane.test.FakePortal.Bound")[2:-3])  # gdbus prints ('…',)
        self.assertEqual({i: p["preferred_trigger"] for i, p in bound},
                         {"ctrl-alt-space": "CTRL+ALT+space", "ctrl-alt-l": "CTRL+ALT+l", "logo-shift-v": "LOGO+SHIFT+v"})
        self.assertEqual(dict(bound)["ctrl-alt-space"]["description"], "Open or close the notch")
        self.assertNotIn("couldn't register the hot key", self.log_text())
        self.assertEqual(self.focused_app(), "foot")
        self.activate("ctrl-alt-space")
        self.assertTrue(self.sway.wait_for(self.open_panel_shown), "the portal's shortcut didn't open the notch")
        self.activate("ctrl-alt-space")
        self.assertTrue(self.sway.wait_for(self.closed_notch_shown), "the portal's shortcut didn't close the notch")
        self.type_into_terminal("after")

    # The portal binds the keys: the keys page says so, and gives no line to paste.
    def test_z_keys_page_says_the_desktop_binds_them(self):
        self.need_portal()
        self.link("halvane://settings")
        self.assertIn("desktop's global shortcuts", shown_text(self.sway, "desktopKeysNote"))
        self.assertIsNone(shown_text(self.sway, "desktopKeysLine", timeout=0))
        self.assertIsNone(shown_text(self.sway, "desktopKeysAdd", timeout=0))
        # The portal binds the keys: their caps show.
        for keys in ("toggleKeys", "cycleKeys", "laterKeys"):
            self.assertIsNotNone(shown_text(self.sway, keys, timeout=0), keys)
        self.assertIsNone(shown_text(self.sway, "unboundKey", timeout=0))


# GNOME's compositor offers no layer shell: the notch goes through XWayland by itself. mutter
# gives clients no screenshot, so the X server says where the window is, what it draws and who
# has the keyboard.
class GnomeXWaylandNotch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.mutter = MutterSession()
        start_for_class(cls.mutter, cls.startApp)

    @classmethod
    def startApp(cls):
        cls.app, cls.app_log = cls.mutter.start_app(HALVANE)

    @classmethod
    def tearDownClass(cls):
        cls.mutter.stop()

    def notch_window(self):
        found = self.mutter.run(["xdotool", "search", "--onlyvisible", "--class", "halvane"])
        for window in found.stdout.split():
            out = self.mutter.run(["xdotool", "getwindowgeometry", "--shell", window]).stdout
            g = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
            if g and int(g["Y"]) == 0 and int(g["X"]) + int(g["WIDTH"]) // 2 == CENTRE:
                return window
        return None

    # The window's own picture, at points across the screen's top centre: the closed notch is
    # drawn dark in its top 20 rows and the rest is clear; the open panel is dark below. Where the
    # window doesn't reach, it draws nothing.
    def drawn(self, window):
        points = [(CENTRE, 8), (CENTRE - 60, 8), (CENTRE + 60, 8), (CENTRE - 300, 8),
                  (CENTRE, 100), (CENTRE - 200, 100), (CENTRE + 200, 100), (CENTRE, 150)]
        return [p is not None and p[0] > 200 and max(p[1:]) < 80 for p in x_screen_pixels(self.mutter, window, points)]

    def closed_shown(self, window):
        return self.drawn(window) == [True, True, True, False, False, False, False, False]

    def open_shown(self, window):
        return self.drawn(window)[:3] == [True] * 3 and self.drawn(window)[4:] == [True] * 4

    def test_link_opens_and_closes(self):
        window = self.mutter.wait_for(self.notch_window, timeout=30)
        self.assertTrue(window, "no notch window at the top centre")
        self.assertTrue(self.mutter.wait_for(lambda: self.closed_shown(window)), self.drawn(window))
        for url, shown in (("halvane://open?tab=later", self.open_shown), ("halvane://close", self.closed_shown)):
            out = self.mutter.run([HALVANE, url])
            self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
            self.assertTrue(self.mutter.wait_for(lambda: shown(window)), f"{url}: {self.drawn(window)}")

    # mutter offers no virtual pointer: XTest moves XWayland's pointer, which the X windows see
    # as the real one's moves over them.
    def test_hover_opens(self):
        window = self.mutter.wait_for(self.notch_window, timeout=30)
        self.assertTrue(self.mutter.wait_for(lambda: self.closed_shown(window)), self.drawn(window))
        for x, y in ((CENTRE, 5), (CENTRE + 2, 6)):
            self.mutter.run(["xdotool", "mousemove", str(x), str(y)])
        self.assertTrue(self.mutter.wait_for(lambda: self.open_shown(window)), self.drawn(window))
        self.mutter.run(["xdotool", "mousemove", str(CENTRE), "900"])
        self.assertTrue(self.mutter.wait_for(lambda: self.closed_shown(window)), self.drawn(window))

    def test_a_placed_at_the_top_centre_without_focus(self):
        window = self.mutter.wait_for(self.notch_window, timeout=30)
        with open(self.app_log, errors="replace") as f:
            log = f.read()
        self.assertTrue(window, "no notch window at the top centre: " + log)
        self.assertEqual(log.count("the notch runs through XWayland"), 1, log)
        # mutter offers no data control: the log says the app sees the clipboard through
        # XWayland (not that its own copies are hidden from the others), and a copy made in an X
        # window reaches the history.
        self.assertTrue(self.mutter.wait_for(lambda: "Wayland: the clipboard is seen through XWayland (the compositor "
                                                     "offers no data control)" in read_text(self.app_log)),
                        read_text(self.app_log))
        self.assertNotIn("not visible to other apps", read_text(self.app_log))
        if shutil.which("xclip"):
            word = f"seen-{time.monotonic_ns()}"
            self.mutter.run(["sh", "-c", f"printf %s '{word}' | xclip -selection clipboard >/dev/null 2>&1"])
            self.assertTrue(self.mutter.wait_for(lambda: word in read_text(os.path.join(self.mutter.home, ".halvane",
                                                                                        "clipboard.json")),
                                                 timeout=60), "an X window's copy didn't reach the history")
        focus = self.mutter.run(["xdotool", "getwindowfocus"]).stdout.strip()
        self.assertNotEqual(focus, window)

    # What the app asked of mutter was valid: mutter's log has no complaint of it.
    def test_y_mutter_finds_no_fault_in_the_app_s_requests(self):
        self.assertTrue(self.mutter.wait_for(self.notch_window, timeout=30))
        warnings = compositor_warnings(self.mutter)
        self.assertFalse(warnings, "\n".join(warnings))

    # GNOME binds the keys: the keys page says where, and offers to add the binding itself.
    def test_z_keys_page_offers_the_gnome_shortcut(self):
        out = self.mutter.run([HALVANE, "halvane://settings"])
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertEqual(shown_text(self.mutter, "desktopKeysAdd"), "Add Ctrl+Alt+Space to the Desktop")
        self.assertIn("Settings › Keyboard › Custom Shortcuts", shown_text(self.mutter, "desktopKeysNote"))
        self.assertIsNone(shown_text(self.mutter, "desktopKeysLine", timeout=0))
        self.assertIsNone(shown_text(self.mutter, "toggleKeys", timeout=0))
        self.assertEqual(shown_text(self.mutter, "unboundKey"), "Not bound")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HALVANE = os.path.abspath(sys.argv.pop(1))
    DRAG_SOURCE = os.environ.get("HALVANE_DRAG_SOURCE") or os.path.join(os.path.dirname(HALVANE), os.pardir, "tests",
                                                                         "App", "dragsource")
    run_tests(SwaySession, "the Wayland notch", HALVANE)
