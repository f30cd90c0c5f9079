"""The notch beside other applications' full-screen windows, as a user meets it on sway (the notch
a layer surface) and on openbox (a plain X11 desktop, a private Xvfb; and again with the xcompmgr
compositing manager drawing the screen), with "Hide over full-screen apps" off and on. A terminal is full screen before the app starts; then, in turn, the notch opens
and closes over it, the terminal leaves full screen, goes full screen again while the app runs,
and a second terminal opens full screen over it; at last both leave full screen. After each, the
closed notch shows over the full-screen window where the setting is off and is out of sight where
it is on (shown wherever no full-screen window is); the toggle then opens the panel over it,
drawn, with the keys: what is typed lands in its command bar, two Escapes close it, and typing
lands in the terminal again. On openbox, which frames the notch's window, clicks anywhere in that
window beside the closed notch reach the full-screen terminal beneath. Judged by the screen itself (grim on sway, the X server's picture on
openbox) and by where the typed text lands.

usage: notch_over_full_screen.py <halvane executable> <sway|openbox|xcompmgr> [test class …]
(xcompmgr: openbox with the xcompmgr compositing manager drawing the screen)
"""

import ctypes
import ctypes.util
import json
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wayland_session import (Picture, SwaySession, Unavailable, ask_probe, read_text,  # noqa: E402
                             run_tests, start_for_class)

HALVANE = None
CENTRE = 960


def _xlib(env):
    """Xlib, and a connection to the X server of `env`, for what no installed tool does here."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        raise RuntimeError("can't open the X display " + env["DISPLAY"])
    return x11, display


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def x_set_full_screen(env, window, on):
    """Asks the window manager to put `window` in full-screen mode or out of it, as the window's
    own application (its full-screen key) does: a _NET_WM_STATE message to the root window."""
    x11, display = _xlib(env)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"_NET_WM_STATE", 0)
        event.xclient.format = 32
        event.xclient.data[:] = [1 if on else 0, x11.XInternAtom(display, b"_NET_WM_STATE_FULLSCREEN", 0), 0, 1, 0]
        root = x11.XDefaultRootWindow(display)
        x11.XSendEvent(display, root, 0, (1 << 19) | (1 << 20), ctypes.byref(event))  # SubstructureNotify|Redirect
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def x_screen_picture(env, height):
    """The top `height` rows of the X screen as the server shows them (xcompmgr, where it runs, draws
    into the root window itself)."""
    x11, display = _xlib(env)
    try:
        root = x11.XDefaultRootWindow(display)
        image = x11.XGetImage(display, root, 0, 0, 1920, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError("XGetImage failed")
        # XImage: width, height, xoffset, format, the data pointer, then byte order, unit, bit
        # order, pad, depth, bytes per line, bits per pixel.
        data = ctypes.c_void_p.from_address(image + 16).value
        fields = (ctypes.c_int * 7).from_address(image + 16 + ctypes.sizeof(ctypes.c_void_p))
        stride, bits = fields[5], fields[6]
        if bits != 32:
            raise RuntimeError(f"a screen of {bits} bits a pixel")
        raw = ctypes.string_at(data, stride * height)
        rgb = bytearray(1920 * height * 3)
        for y in range(height):
            row = raw[y * stride:y * stride + 1920 * 4]
            rgb[y * 5760 + 0:(y + 1) * 5760:3] = row[2::4]
            rgb[y * 5760 + 1:(y + 1) * 5760:3] = row[1::4]
            rgb[y * 5760 + 2:(y + 1) * 5760:3] = row[0::4]
        x11.XDestroyImage(image)
        return Picture(1920, height, bytes(rgb))
    finally:
        x11.XCloseDisplay(display)


def x_compositing(env):
    """Whether a compositing manager runs on the X server of `env` (it owns _NET_WM_CM_S0)."""
    x11, display = _xlib(env)
    try:
        x11.XGetSelectionOwner.restype = ctypes.c_ulong
        x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        return x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"_NET_WM_CM_S0", 0)) != 0
    finally:
        x11.XCloseDisplay(display)


def x_white_root_picture(env):
    """Gives the X screen's root a white picture (_XROOTPMAP_ID), which a compositing manager paints
    the bare desktop with (xcompmgr paints it grey without one), kept after this connection closes."""
    x11, display = _xlib(env)
    try:
        root = x11.XDefaultRootWindow(display)
        x11.XCreatePixmap.restype = ctypes.c_ulong
        x11.XCreatePixmap.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
        x11.XCreateGC.restype = ctypes.c_void_p
        x11.XCreateGC.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_void_p]
        x11.XSetForeground.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ulong]
        x11.XFillRectangle.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint]
        x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        x11.XFreeGC.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XSetCloseDownMode.argtypes = [ctypes.c_void_p, ctypes.c_int]
        pixmap = x11.XCreatePixmap(display, root, 1, 1, 24)
        gc = x11.XCreateGC(display, pixmap, 0, None)
        x11.XSetForeground(display, gc, 0xFFFFFF)
        x11.XFillRectangle(display, pixmap, gc, 0, 0, 1, 1)
        x11.XFreeGC(display, gc)
        value = ctypes.c_ulong(pixmap)
        x11.XChangeProperty(display, root, x11.XInternAtom(display, b"_XROOTPMAP_ID", 0), 20, 32, 0,  # PIXMAP, replace
                            ctypes.byref(value), 1)
        x11.XSetCloseDownMode(display, 1)  # RetainPermanent: the picture outlives this connection
    finally:
        x11.XCloseDisplay(display)


class OpenboxSession(SwaySession):
    """A private Xvfb with openbox and a session bus, its programs run as this test's own user. Its
    bare desktop is white, as the terminals are."""

    name = "openbox"
    compositing = False  # xcompmgr draws the screen, as on a desktop with a compositing manager

    def __init__(self):
        super().__init__(uid=os.getuid())

    def start(self, timeout=30):
        self._make_folders("openbox", ("Xvfb", "openbox", "xterm", "xdotool", "dbus-daemon", "setpriv"))
        env = {"HOME": self.home, "XDG_RUNTIME_DIR": self.runtime, "PATH": "/usr/local/bin:/usr/bin:/bin",
               "LANG": "C.UTF-8"}
        server = self._popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                              "+extension", "SHAPE", "-wr"], env, subprocess.PIPE)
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
        if self.compositing:
            if not shutil.which("xcompmgr"):
                raise Unavailable("xcompmgr isn't installed")
            x_white_root_picture(self.env)
            self._popen(["xcompmgr"], self.env, os.path.join(self.root, "xcompmgr.log"))
            if not self.wait_for(lambda: x_compositing(self.env), timeout=timeout):
                raise Unavailable("xcompmgr didn't start: " + self._tail(os.path.join(self.root, "xcompmgr.log")))

    def screenshot(self, output=None):
        return x_screen_picture(self.env, 200)

    def type_text(self, text):
        return self.run(["xdotool", "type", "--delay", "30", text]).returncode == 0

    def press_key(self, name):
        return self.run(["xdotool", "key", name]).returncode == 0


class Desktop:
    """What the walk does and reads on one kind of desktop: its session, its terminals (the n-th
    writes what is typed into typed<n>.txt), their full screen and the screen's picture."""

    def __init__(self, session):
        self.session = session
        self.terminals = []

    def typed(self, n):
        return read_text(os.path.join(self.session.home, f"typed{n}.txt"))


class SwayDesktop(Desktop):
    def __init__(self):
        super().__init__(SwaySession())

    def open_terminal(self, n, full_screen):
        s = self.session
        s.make_file(f"typed{n}.txt", "")
        self.terminals.append(n)
        s.spawn(["foot", "--app-id", f"term{n}", "-o", "colors.background=ffffff", "-o", "colors.foreground=000000",
                 "sh", "-c", f"stty -echo; cat > $HOME/typed{n}.txt"])
        assert s.wait_for(lambda: s.node(f"term{n}")), f"terminal {n} didn't start"
        # sway leaves the keys with a full-screen window as another opens: the user's new one takes them.
        s.swaymsg(f"[app_id=term{n}]", "focus")
        assert s.wait_for(lambda: (s.focused_node() or {}).get("app_id") == f"term{n}"), f"terminal {n} has no keys"
        if full_screen:
            self.set_full_screen(n, True)

    def full_screen(self, n):
        return (self.session.node(f"term{n}") or {}).get("fullscreen_mode", 0) != 0

    def set_full_screen(self, n, on):
        s = self.session
        if self.full_screen(n) == on:
            return
        assert s.swaymsg(f"[app_id=term{n}]", "fullscreen", "enable" if on else "disable")
        assert s.wait_for(lambda: self.full_screen(n) == on), \
            f"terminal {n} didn't {'go full screen' if on else 'leave full screen'}"

    def keys_nowhere_else(self):
        """sway's focus while the panel holds the keys: a layer surface is no window of its tree."""
        node = self.session.focused_node()
        return node is None or node.get("type") not in ("con", "floating_con")


class OpenboxDesktop(Desktop):
    session_kind = OpenboxSession

    def __init__(self):
        super().__init__(self.session_kind())
        self.windows = {}

    def open_terminal(self, n, full_screen):
        s = self.session
        s.make_file(f"typed{n}.txt", "")
        self.terminals.append(n)
        # Out of full screen it sits in a corner, away from the notch.
        # It reports each click on it into the file too (a terminal's mouse reporting).
        s.spawn(["xterm", "-class", f"Term{n}", "-geometry", "40x10+0+400", *(["-fullscreen"] if full_screen else []),
                 "-bg", "white", "-e", "sh", "-c", f"printf '\\033[?1000h'; stty raw -echo; cat > $HOME/typed{n}.txt"])
        assert s.wait_for(lambda: s.run(["xdotool", "search", "--class", f"Term{n}"]).stdout.strip()), \
            f"terminal {n} didn't start"
        self.windows[n] = int(s.run(["xdotool", "search", "--class", f"Term{n}"]).stdout.split()[0])
        # The user's new window has the keys.
        s.run(["xdotool", "windowactivate", "--sync", str(self.windows[n])])

    def full_screen(self, n):
        return "_NET_WM_STATE_FULLSCREEN" in self.session.run(["xprop", "-id", str(self.windows[n]),
                                                               "_NET_WM_STATE"]).stdout

    def set_full_screen(self, n, on):
        if self.full_screen(n) == on:
            return
        x_set_full_screen(self.session.env, self.windows[n], on)
        assert self.session.wait_for(lambda: self.full_screen(n) == on), \
            f"terminal {n} didn't {'go full screen' if on else 'leave full screen'}"

    def keys_nowhere_else(self):
        return True


class NotchOverFullScreen:
    desktop_kind = None
    hide = None  # "Hide over full-screen apps"

    @classmethod
    def setUpClass(cls):
        cls.desktop = cls.desktop_kind()
        start_for_class(cls.desktop.session, cls.start)

    @classmethod
    def start(cls):
        d, s = cls.desktop, cls.desktop.session
        d.open_terminal(1, full_screen=True)
        s.app_settings = json.dumps({"onboarded": True, "approvalSound": False, "hideInFullScreen": cls.hide}) + "\n"
        cls.app, cls.app_log = s.start_app(HALVANE)
        assert s.wait_for(lambda: os.path.exists(os.path.join(s.runtime, "probe")), timeout=30), \
            "the app didn't start: " + read_text(cls.app_log)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.session.stop()

    def closed_notch(self):
        """"shown", "hidden" (the window under it shows where it would be) or None (neither)."""
        shot = self.desktop.session.screenshot()
        open_area = shot.light_share(CENTRE - 250, 60, CENTRE + 250, 180) > 0.95
        if shot.dark_share(CENTRE - 70, 2, CENTRE + 70, 18) > 0.9 and open_area:
            return "shown"
        if shot.light_share(CENTRE - 70, 2, CENTRE + 70, 18) > 0.95 and open_area:
            return "hidden"
        return None

    def open_panel_shown(self):
        shot = self.desktop.session.screenshot()
        return (shot.dark_share(CENTRE - 70, 2, CENTRE + 70, 18) > 0.9
                and shot.dark_share(CENTRE - 250, 40, CENTRE + 250, 140) > 0.7)

    def command_text(self, timeout=0):
        def ask():
            try:
                return ask_probe(self.desktop.session, "text commandField").get("text")
            except OSError:
                return None
        return self.desktop.session.wait_for(ask, timeout=timeout) if timeout else ask()

    def link(self, url):
        out = self.desktop.session.run([HALVANE, url])
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)

    def check(self, step, terminal):
        """After `step`: the closed notch as the setting has it over a full-screen window or beside
        none, and the toggle's panel drawn over terminal `terminal` (which has the keys) with the
        keys, which come back to it as it closes."""
        s, d = self.desktop.session, self.desktop
        full_screen = any(d.full_screen(n) for n in d.terminals)
        expected = "hidden" if full_screen and self.hide else "shown"
        self.assertTrue(s.wait_for(lambda: self.closed_notch() == expected),
                        f"{step}: the closed notch isn't {expected} (it is {self.closed_notch()})")
        self.link("halvane://toggle")
        self.assertTrue(s.wait_for(self.open_panel_shown), f"{step}: the toggled panel isn't drawn")
        word = f"word{terminal}x{len(d.typed(terminal))}"
        self.assertTrue(s.type_text(word))
        self.assertEqual(self.command_text(timeout=5), word, f"{step}: typing didn't reach the open panel")
        self.assertTrue(d.keys_nowhere_else(), f"{step}: a window has the keys beside the open panel")
        self.assertNotIn(word, d.typed(terminal))
        # The first Escape closes the command bar, the second the panel.
        self.assertTrue(s.press_key("Escape"))
        self.assertTrue(s.wait_for(lambda: self.command_text() is None), f"{step}: Escape didn't reach the bar")
        self.assertTrue(s.press_key("Escape"))
        self.assertTrue(s.wait_for(lambda: self.closed_notch() == expected),
                        f"{step}: the closed notch isn't {expected} again (it is {self.closed_notch()})")
        self.assertTrue(s.type_text(f"back{word}\n"))
        self.assertTrue(s.wait_for(lambda: f"back{word}" in d.typed(terminal), timeout=5),
                        f"{step}: typing didn't come back to terminal {terminal}: {d.typed(terminal)!r}")

    # Each step in turn, on the desktop the one before left; the first is the start itself.
    def test_every_order_of_full_screen(self):
        d = self.desktop
        # sway keeps one full-screen window a workspace: the second takes it from the first.
        steps = (
            ("a full-screen window before the start", lambda: None, 1),
            ("that window leaving full screen after the notch opened over it", lambda: d.set_full_screen(1, False), 1),
            ("the window going full screen while the app runs", lambda: d.set_full_screen(1, True), 1),
            ("a second full-screen window over it", lambda: d.open_terminal(2, full_screen=True), 2),
            ("the second leaving full screen", lambda: d.set_full_screen(2, False), 2),
            ("the first leaving full screen too", lambda: d.set_full_screen(1, False), 2),
        )
        for step, action, terminal in steps:
            with self.subTest(step):
                action()
                self.check(step, terminal)
        # Other applications' windows come and go under the app's watch without a word of it in
        # its log: no X error of a window gone before the app heard of it, no warning of a view.
        self.assertNotRegex(read_text(self.app_log), r"XCB error|\.qml:\d+")


class SwayShown(NotchOverFullScreen, unittest.TestCase):
    desktop_kind = SwayDesktop
    hide = False


class SwayHidden(NotchOverFullScreen, unittest.TestCase):
    desktop_kind = SwayDesktop
    hide = True


class ClicksThroughOnX11:
    """On X11 the window manager puts the notch's window in a frame of its own."""

    # Beside the closed notch's drawn shape, clicks anywhere in its window (760 by 350 at the top
    # centre) reach the full-screen terminal beneath, which reports each; below the window too.
    def test_a_clicks_beside_the_closed_notch_reach_the_window_beneath(self):
        s, d = self.desktop.session, self.desktop
        expected = "hidden" if self.hide else "shown"
        self.assertTrue(s.wait_for(lambda: self.closed_notch() == expected), f"the closed notch isn't {expected}")

        def clicks():
            return d.typed(1).count("\x1b[M ")
        for x, y in ((960, 262), (700, 200), (1300, 300), (CENTRE + 330, 100), (1100, 500)):
            with self.subTest(at=(x, y)):
                before = clicks()
                self.assertEqual(s.run(["xdotool", "mousemove", str(x), str(y), "click", "1"]).returncode, 0)
                self.assertTrue(s.wait_for(lambda: clicks() > before, timeout=5),
                                f"the click at {x}, {y} didn't reach the terminal beneath")
        self.assertEqual(self.closed_notch(), expected)


class OpenboxShown(ClicksThroughOnX11, NotchOverFullScreen, unittest.TestCase):
    desktop_kind = OpenboxDesktop
    hide = False


class OpenboxHidden(ClicksThroughOnX11, NotchOverFullScreen, unittest.TestCase):
    desktop_kind = OpenboxDesktop
    hide = True


class ComposedOpenboxSession(OpenboxSession):
    compositing = True


class ComposedOpenboxDesktop(OpenboxDesktop):
    session_kind = ComposedOpenboxSession


class ComposedOpenboxShown(ClicksThroughOnX11, NotchOverFullScreen, unittest.TestCase):
    desktop_kind = ComposedOpenboxDesktop
    hide = False


class ComposedOpenboxHidden(ClicksThroughOnX11, NotchOverFullScreen, unittest.TestCase):
    desktop_kind = ComposedOpenboxDesktop
    hide = True


SESSIONS = {"sway": (SwaySession, (SwayShown, SwayHidden)), "openbox": (OpenboxSession, (OpenboxShown, OpenboxHidden)),
            "xcompmgr": (ComposedOpenboxSession, (ComposedOpenboxShown, ComposedOpenboxHidden))}

if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[2] not in SESSIONS:
        sys.exit(__doc__)
    HALVANE = os.path.abspath(sys.argv.pop(1))
    session, classes = SESSIONS[sys.argv.pop(1)]
    if len(sys.argv) == 1:
        sys.argv += [c.__name__ for c in classes]
    run_tests(session, "the notch over full-screen windows", HALVANE,
              tools=("foot", "wtype") if session is SwaySession else ())
