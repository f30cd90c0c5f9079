"""A private headless Wayland compositor for tests: sway (with XWayland when asked), or GNOME's
mutter (MutterSession, with XWayland), on a virtual output, run with its clients as an
unprivileged user, since sway refuses to run as root.

    with SwaySession(xwayland=True) as sway:    # raises Unavailable when sway can't start
        sway.spawn_terminal("cat")               # foot, black on white
        shot = sway.screenshot()                 # grim's picture of the output
        shot.pixel(960, 10)                      # (r, g, b)
        sway.type_text("hi")                     # keys to the focused window (wtype)
        sway.run(["swaymsg", "-t", "get_tree"])  # any command, as the session's user
        sway.move_pointer(960, 10)               # a virtual pointer device of the test's own

The user is `nobody` unless SWAY_TEST_UID says otherwise; the session has a runtime folder and a
home of its own (both owned by that user, removed at the end) and a session bus of its own. The
programs it runs must be readable and executable by that user.
"""

import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

SKIP = 77  # CTest's SKIP_RETURN_CODE for tests that can't run here


class Unavailable(Exception):
    """sway (or a tool the session needs) can't run on this machine."""


class VirtualPointer:
    """A pointer device of the test's own, through the compositor's zwlr_virtual_pointer_v1 (sway has
    one): a headless compositor has no input devices, and without a pointer device no client gets
    pointer events. Speaks the Wayland wire protocol directly; the connection lives as long as the
    device."""

    def __init__(self, socket_path, size):
        self.size = size
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(socket_path)
        self.buffer = b""
        self.next_id = 2
        registry = self._new_id()
        self._send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        globals_ = self._roundtrip(registry)
        name, version = globals_.get("zwlr_virtual_pointer_manager_v1", (None, 0))
        if name is None:
            raise Unavailable("the compositor offers no virtual pointer")
        manager = self._new_id()
        self._send(registry, 0, struct.pack("<I", name) + self._string("zwlr_virtual_pointer_manager_v1")
                   + struct.pack("<II", 1, manager))  # wl_registry.bind
        self.pointer = self._new_id()
        self._send(manager, 0, struct.pack("<II", 0, self.pointer))  # create_virtual_pointer(no seat)
        self._roundtrip(registry)

    def move(self, x, y):
        width, height = self.size
        now = int(time.monotonic() * 1000) & 0xFFFFFFFF
        self._send(self.pointer, 1, struct.pack("<IIIII", now, x, y, width, height))  # motion_absolute
        self._send(self.pointer, 4, b"")  # frame
        self._roundtrip(None)

    def button(self, pressed, button=0x110):  # BTN_LEFT
        now = int(time.monotonic() * 1000) & 0xFFFFFFFF
        self._send(self.pointer, 2, struct.pack("<III", now, button, 1 if pressed else 0))  # button
        self._send(self.pointer, 4, b"")  # frame
        self._roundtrip(None)

    def scroll(self, clicks):
        """Turns the wheel by `clicks` notches: up where negative, down where positive."""
        now = int(time.monotonic() * 1000) & 0xFFFFFFFF
        self._send(self.pointer, 5, struct.pack("<I", 0))  # axis_source(wheel)
        self._send(self.pointer, 7, struct.pack("<IIii", now, 0, clicks * 15 * 256, clicks))  # axis_discrete
        self._send(self.pointer, 4, b"")  # frame
        self._roundtrip(None)

    def close(self):
        self.sock.close()

    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    @staticmethod
    def _string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def _send(self, obj, opcode, payload):
        self.sock.sendall(struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload)

    # Asks wl_display.sync and reads events until its callback is done; gives the globals seen
    # by `registry` meanwhile (name, version by interface).
    def _roundtrip(self, registry):
        callback = self._new_id()
        self._send(1, 0, struct.pack("<I", callback))
        found = {}
        self.sock.settimeout(5)
        while True:
            while len(self.buffer) < 8:
                chunk = self.sock.recv(4096)
                if not chunk:
                    raise Unavailable("the compositor closed the connection")
                self.buffer += chunk
            obj, word = struct.unpack("<II", self.buffer[:8])
            size, opcode = word >> 16, word & 0xFFFF
            while len(self.buffer) < size:
                self.buffer += self.sock.recv(4096)
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            if obj == 1 and opcode == 0:
                raise RuntimeError("Wayland protocol error: " + repr(body))
            if obj == registry and opcode == 0:
                name, length = struct.unpack("<II", body[:8])
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack("<I", body[8 + length + (-length % 4):][:4])[0]
                found[interface] = (name, version)
            if obj == callback:
                return found


class Picture:
    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def __eq__(self, other):
        return isinstance(other, Picture) and (self.width, self.height, self.data) == (other.width, other.height,
                                                                                      other.data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def is_dark(self, x, y):
        return max(self.pixel(x, y)) < 40

    def is_light(self, x, y):
        return min(self.pixel(x, y)) > 215

    def share(self, test, left, top, right, bottom, step=4):
        """The share (0 to 1) of the pixels in the rectangle, every `step`th each way, for which
        `test(x, y)` holds: a check of an area, which text or a control drawn in it doesn't upset."""
        points = [(x, y) for y in range(top, bottom, step) for x in range(left, right, step)]
        return sum(1 for x, y in points if test(x, y)) / len(points)

    def dark_share(self, left, top, right, bottom):
        return self.share(lambda x, y: max(self.pixel(x, y)) < 80, left, top, right, bottom)

    def light_share(self, left, top, right, bottom):
        return self.share(self.is_light, left, top, right, bottom)


def at_rest(look):
    """A condition for wait_for: what `look()` gives once two looks in a row (a poll's interval
    apart) agree on something, an item come to rest, a window drawn; None until then."""
    last = [None]

    def same():
        now = look()
        rests = now is not None and now is not False and now == last[0]
        last[0] = now
        return now if rests else None
    return same


def quiet_span(seconds):
    """The one wait a check gives to prove that something does NOT happen. A check first waits for
    a marker that what came before was handled (a request answered, a later key taken); the span
    stays only where nothing the app or the desktop does can show that what must not come has had
    its chance (a program it mustn't start, a copy it mustn't make), and each caller says why."""
    time.sleep(seconds)


def read_text(path):
    """A log or record file's text; empty while it doesn't exist."""
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def started_here(pid):
    """Whether process `pid` is this test's own or was started under it: an agent running beside
    the tests on the machine is neither."""
    for _ in range(256):
        if pid == os.getpid():
            return True
        if pid <= 1:
            return False
        try:
            with open(f"/proc/{pid}/stat", "rb") as f:
                stat = f.read()
            pid = int(stat[stat.rindex(b")") + 2:].split()[1])
        except (OSError, ValueError, IndexError):
            return False
    return False


def agent_pid():
    """The pid of the tests' fake agent (a process run as `exec -a claude …`); None before it runs."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or not started_here(int(entry)):
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                if f.read().split(b"\0")[0] == b"claude":
                    return int(entry)
        except (OSError, ValueError):
            continue
    return None


def probe_socket(session):
    """Where the app launched in `session` listens for its test probe."""
    return os.path.join(session.runtime, "probe")


def ask_probe(session, request):
    """One request to the test probe (a local socket) of the app launched in `session`, and its
    JSON answer."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.settimeout(10)
        s.connect(probe_socket(session))
        s.sendall(request.encode() + b"\n")
        answer = b""
        while not answer.endswith(b"\n"):
            chunk = s.recv(65536)
            if not chunk:
                break
            answer += chunk
    return json.loads(answer)


def cannot_run(reason):
    """Ends a check that can't run here: skipped, unless under CI (CI=true), where a check that
    doesn't run proves nothing and fails with its reason."""
    if os.environ.get("CI") == "true":
        raise AssertionError(f"can't run under CI: {reason}")
    raise unittest.SkipTest(reason)


def start_for_class(session, start_app):
    """Starts a test class's session and then `start_app`; the class is skipped where the session
    can't run, and the session ends when starting the app fails (unittest skips tearDownClass when
    setUpClass fails)."""
    try:
        session.start()
    except Unavailable as e:
        session.stop()
        cannot_run(f"{session.name} can't run here: {e}")
    try:
        start_app()
    except BaseException:
        session.stop()
        raise


class _ToldAtOnce(unittest.TextTestResult):
    """Prints each failure as it happens. A run that CTest stops at its time limit ends before
    unittest's summary, which would otherwise be the only place that says why a check failed."""

    def _tell(self, test, err):
        self.stream.writeln(f"\n{self.getDescription(test)}:\n{self._exc_info_to_string(err, test)}")
        self.stream.flush()

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._tell(test, err)

    def addError(self, test, err):
        super().addError(test, err)
        self._tell(test, err)

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self._tell(subtest, err)


def run_tests(session_class, what, app, tools=()):
    """A test file's main: its tests, or the skip code where the session can't start, lacks one of
    `tools` or its user can't run the app. Under CI=true a check that can't run fails instead,
    with its reason, and so does a test that skips: a skipped check proves nothing."""
    ci = os.environ.get("CI") == "true"
    probe = session_class()
    try:
        probe.start()
        for tool in tools:
            if not shutil.which(tool):
                raise Unavailable(f"{tool} isn't installed")
        if probe.run(["test", "-x", app]).returncode != 0:
            raise Unavailable(f"the session's user (uid {probe.uid}) can't run {app}")
    except Unavailable as e:
        print(f"{'FAIL' if ci else 'SKIP'}: {probe.name} can't start here, so {what} isn't tested: {e}")
        sys.exit(1 if ci else SKIP)
    finally:
        probe.stop()
    program = unittest.main(testRunner=unittest.TextTestRunner(verbosity=2, resultclass=_ToldAtOnce), exit=False)
    result = program.result
    for test, reason in result.skipped if ci else ():
        print(f"FAIL: {test} skipped under CI: {reason}")
    sys.exit(0 if result.wasSuccessful() and not (ci and result.skipped) else 1)


def _read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit PPM picture")
    return Picture(int(fields[1]), int(fields[2]), data[pos + 1:])


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG, as grim writes them."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"a PNG of depth {depth}, colour type {colour}"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw, stride, rows, previous = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


class SwaySession:
    name = "sway"

    def __init__(self, xwayland=False, size=(1920, 1080), uid=None, config=()):
        self.xwayland = xwayland
        self.config = list(config)  # more lines for sway's config: the user's own bindings
        self.size = size
        self.uid = int(os.environ.get("SWAY_TEST_UID", "65534")) if uid is None else uid
        self.processes = []
        self.root = None
        self.extra_env = {}
        self.pointer = None

    # -- life ---------------------------------------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def _make_folders(self, name, tools):
        """Checks the session's tools, then makes its root, runtime and home folders for the user."""
        for tool in tools:
            if not shutil.which(tool):
                raise Unavailable(f"{tool} isn't installed")
        # XWayland's socket folder is everyone's; a compositor run as the user first would make it
        # that user's alone, and mutter refuses such a folder.
        if os.geteuid() == 0:
            os.makedirs("/tmp/.X11-unix", exist_ok=True)
            os.chmod("/tmp/.X11-unix", 0o1777)
        self.root = tempfile.mkdtemp(prefix=f"{name}-session-")
        os.chmod(self.root, 0o755)
        self.runtime = os.path.join(self.root, "runtime")
        self.home = os.path.join(self.root, "home")
        for folder in (self.runtime, self.home):
            os.mkdir(folder, 0o700)
            os.chown(folder, self.uid, self.uid)

    def start(self, timeout=15):
        self._make_folders("sway", ("sway", "swaymsg", "grim", "setpriv", "dbus-daemon"))
        config = os.path.join(self.root, "config")
        width, height = self.size
        with open(config, "w") as f:
            f.write(f"output HEADLESS-1 resolution {width}x{height} position 0 0 bg #ffffff solid_color\n")
            f.write("xwayland force\n" if self.xwayland else "xwayland disable\n")
            f.write("default_border none\nfocus_follows_mouse no\n")
            # A key's press and release are as far apart as a starved machine lets the virtual
            # keyboard send them: with the usual repeat delay, a loaded run typed "toooooggle".
            # The checks hold no key on purpose, so nothing repeats.
            f.write("input type:keyboard repeat_delay 60000\n")
            f.writelines(line + "\n" for line in self.config)
        self.log = os.path.join(self.root, "sway.log")
        env = {
            "HOME": self.home, "XDG_RUNTIME_DIR": self.runtime, "PATH": "/usr/local/bin:/usr/bin:/bin",
            "LANG": "C.UTF-8",
        }
        # A session bus of the session's own, which sway hands to what its bindings run, as a
        # login's sway does.
        bus = self._popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env, subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise Unavailable("the session bus didn't start")
        env.update({
            "DBUS_SESSION_BUS_ADDRESS": address, "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
            "WLR_RENDERER": "pixman", "WLR_HEADLESS_OUTPUTS": "1", "XDG_SESSION_TYPE": "wayland",
        })
        self.sway = self._popen(["sway", "-c", config], env, self.log)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            sockets = os.listdir(self.runtime)
            ipc = [s for s in sockets if s.startswith("sway-ipc.")]
            wayland = [s for s in sockets if s.startswith("wayland-") and not s.endswith(".lock")]
            if ipc and wayland:
                break
            if self.sway.poll() is not None:
                raise Unavailable("sway stopped at start: " + self._tail(self.log))
            time.sleep(0.05)
        else:
            raise Unavailable("sway didn't open its sockets in time: " + self._tail(self.log))
        self.env = {
            "HOME": self.home, "XDG_RUNTIME_DIR": self.runtime, "PATH": env["PATH"], "LANG": "C.UTF-8",
            "WAYLAND_DISPLAY": wayland[0], "SWAYSOCK": os.path.join(self.runtime, ipc[0]),
            "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "sway", "DBUS_SESSION_BUS_ADDRESS": address,
        }
        if self.xwayland:
            self.env["DISPLAY"] = self._xwayland_display(deadline)
        self._wait_until(lambda: self.swaymsg("-t", "get_outputs"), deadline, "sway didn't answer")

    def stop(self):
        if self.pointer:
            self.pointer.close()
            self.pointer = None
        # Each program was started in a process group of its own: the group goes, with whatever
        # the program started (XWayland, a session bus).
        for p in reversed(self.processes):
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(p.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    p.wait(5)
                    break
                except subprocess.TimeoutExpired:
                    continue
        self.processes = []
        if self.root and not os.environ.get("SWAY_TEST_KEEP"):
            shutil.rmtree(self.root, ignore_errors=True)

    # -- running things as the session's user ---------------------------------------------

    def _command(self, args, env):
        words = [f"{k}={v}" for k, v in env.items()]
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.uid}", "--clear-groups",
                "env", "-i", *words, *args]

    def _popen(self, args, env, out):
        stdout = out if out == subprocess.PIPE else open(out, "ab")
        p = subprocess.Popen(self._command(args, env), stdout=stdout, stderr=subprocess.STDOUT
                             if out != subprocess.PIPE else subprocess.DEVNULL, cwd=self.root,
                             start_new_session=True)
        self.processes.append(p)
        return p

    def session_env(self, extra=None):
        env = dict(self.env)
        # The app scans only what this test started, never the agents running on the machine.
        env["HALVANE_PROCESS_TREE"] = str(os.getpid())
        env.update(self.extra_env)
        env.update(extra or {})
        return env

    def spawn(self, args, env=None, log=None):
        """Starts a long-running program as the session's user; its output goes to `log`."""
        log = log or os.path.join(self.root, os.path.basename(args[0]) + ".log")
        return self._popen(args, self.session_env(env), log)

    # A user past the welcome who hears no sound on an approval.
    app_settings = '{"onboarded": true, "approvalSound": false}\n'

    def start_app(self, app, env=None):
        """Starts the app `app` as the session's user with its settings file written and its test
        probe on (probe_socket), drawing in software; `env` adds to its environment. Gives the
        process and the path of its log."""
        self.make_file(".config/halvane/settings.json", self.app_settings)
        log = os.path.join(self.root, "halvane.log")
        process = self.spawn([app], env={"QT_QUICK_BACKEND": "software", "HALVANE_TEST_PROBE": probe_socket(self),
                                         **(env or {})}, log=log)
        return process, log

    def spawn_terminal(self, command, log=None):
        """Starts a terminal (foot) running the shell command `command`. It is drawn black on white,
        as the output's background is: sway tiles it over the whole output, and a screen check
        then still tells a dark notch from what is under it."""
        return self.spawn(["foot", "-o", "colors.background=ffffff", "-o", "colors.foreground=000000",
                           "sh", "-c", command], log=log)

    def run(self, args, env=None, timeout=20):
        return subprocess.run(self._command(args, self.session_env(env)), capture_output=True, text=True,
                              timeout=timeout, cwd=self.root)

    def type_text(self, text):
        """Types `text` into the window that has the keyboard, through wtype's virtual keyboard.
        wtype sends its keymap first: a key sent at once can be lost while the window takes the
        new keymap, so the keys follow a moment later."""
        return self.run(["wtype", "-s", "300", text]).returncode == 0

    def press_key(self, name):
        """Presses and releases the key `name` (an XKB name: "Escape", "Return") through wtype."""
        return self.run(["wtype", "-s", "300", "-k", name]).returncode == 0

    def find_node(self, wanted):
        """The first node of sway's tree for which `wanted(node)` holds, or None."""
        def walk(node):
            if wanted(node):
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child)
                if found:
                    return found
            return None
        tree = self.swaymsg("-t", "get_tree")
        return walk(tree) if tree else None

    def focused_node(self):
        """The node of sway's tree that has the focus, or None."""
        return self.find_node(lambda node: node.get("focused"))

    def swaymsg(self, *words):
        out = self.run(["swaymsg", "-r", *words])
        if out.returncode != 0:
            return None
        return json.loads(out.stdout) if out.stdout.strip() else True

    def move_pointer(self, x, y):
        if self.pointer is None:
            self.pointer = VirtualPointer(os.path.join(self.runtime, self.env["WAYLAND_DISPLAY"]), self.size)
        self.pointer.move(x, y)
        return True

    def click(self, x, y):
        """Comes to rest at x, y (a move onto it, as a hand's last motion) and clicks the left button."""
        self.hold(x, y)
        self.let_go()

    # The pauses of the hand below pace the virtual pointer as a hand moves it: they decide no
    # result. A window may be another program's (a terminal, slurp), which says nothing of when it
    # has taken a move; where the app's own window must have it, the check waits for its probe.
    rest = 0.2  # the pointer resting before a press or the wheel, as a hand's does

    def scroll(self, x, y, clicks):
        """Comes to rest at x, y and turns the wheel there by `clicks` notches (up where negative)."""
        self.move_pointer(x - 2, y)
        self.move_pointer(x, y)
        time.sleep(self.rest)
        self.pointer.scroll(clicks)

    def drag(self, start, end, steps=8, pause=0.05):
        """Presses the left button at `start`, moves to `end` in steps and lets go there."""
        self.move_pointer(*start)
        time.sleep(pause)
        self.pointer.button(True)
        self.carry(start, end, steps, pause)
        time.sleep(pause)
        self.let_go()

    # A drag by hand in its parts, for a drag that rests on the way or ends after a check: the
    # button held where it starts, carried in steps, let go where it ends.
    def hold(self, x, y):
        """Comes to rest at x, y and presses the left button there."""
        self.move_pointer(x - 2, y)
        self.move_pointer(x, y)
        time.sleep(self.rest)
        self.pointer.button(True)

    def carry(self, start, end, steps=8, pause=0.05):
        """Moves from `start` to `end` in steps, the button as it is."""
        for i in range(1, steps + 1):
            time.sleep(pause)
            self.move_pointer(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)

    def let_go(self):
        """Releases the left button where the pointer is."""
        self.pointer.button(False)

    def node(self, app_id):
        """The node of sway's tree of the window of `app_id`, or None while there is none."""
        return self.find_node(lambda node: node.get("app_id") == app_id)

    def screenshot(self, output=None):
        """The picture of the whole desktop, or of the output named `output` alone."""
        path = os.path.join(self.home, "shot.ppm")
        out = self.run(["grim", "-t", "ppm", *(["-o", output] if output else []), path])
        if out.returncode != 0:
            raise RuntimeError("grim failed: " + out.stderr)
        picture = _read_ppm(path)
        if os.environ.get("SWAY_TEST_SHOTS"):
            shutil.copy(path, os.path.join(os.environ["SWAY_TEST_SHOTS"], f"shot-{time.monotonic():.3f}.ppm"))
        return picture

    # Every wait is for an event that comes: a deadline only costs time when it doesn't, so none is
    # shorter than a busy machine (other builds, a suite in parallel) may need to meet it.
    least_timeout = 60

    def wait_for(self, condition, timeout=10, interval=0.2):
        deadline = time.monotonic() + max(timeout, self.least_timeout)
        while True:
            value = condition()
            if value or time.monotonic() > deadline:
                return value
            time.sleep(interval)

    def make_file(self, relative, text):
        """Writes a file into the session's home, owned by the session's user."""
        path = os.path.join(self.home, relative)
        folder = os.path.dirname(path)
        os.makedirs(folder, exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        for at, dirs, files in os.walk(self.home):
            for name in dirs + files:
                os.chown(os.path.join(at, name), self.uid, self.uid)
        return path

    def start_fake_portal(self):
        """Starts the test's desktop portal (fake_portal.py) on the session's bus, as the session's
        user, with an interpreter that has GObject introspection; False where there is none (or no
        gdbus to drive it)."""
        python = self.python_with_gi()
        if python is None or not shutil.which("gdbus"):
            return False
        self.spawn([python, os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_portal.py")])
        return bool(self.wait_for(lambda: self.portal_call("halvane.test.FakePortal.Bound") is not None))

    def python_with_gi(self):
        """An interpreter the session's user can run that has GObject introspection (python3-gi),
        for the tests' stand-ins on the session bus; None where there is none."""
        for python in (sys.executable, "/usr/bin/python3"):
            if self.run([python, "-c", "import gi"]).returncode == 0:
                return python
        return None

    def portal_call(self, method, *args):
        """A method of the desktop portal on the session's bus, through gdbus: its answer as gdbus
        prints it, or None when the call failed."""
        out = self.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop",
                        "--object-path", "/org/freedesktop/portal/desktop", "--method", method, *args])
        return out.stdout.strip() if out.returncode == 0 else None

    # -- internals ------------------------------------------------------------------------

    def _xwayland_display(self, deadline):
        note = os.path.join(self.runtime, "display")
        self.swaymsg("exec", f"echo $DISPLAY > {note}")
        self._wait_until(lambda: os.path.exists(note) and open(note).read().strip(), deadline,
                         "sway didn't start XWayland")
        return open(note).read().strip()

    def _wait_until(self, condition, deadline, message):
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        raise Unavailable(message + ": " + self._tail(self.log))

    @staticmethod
    def _tail(path, lines=5):
        try:
            with open(path, errors="replace") as f:
                return " | ".join(f.read().splitlines()[-lines:])
        except OSError:
            return ""


_ignore_x_errors = None


def x_window_pixels(env, window, points):
    """The pixels (a, r, g, b) of an X window at window-relative `points`, read from the X server
    of `env` (DISPLAY, XAUTHORITY) with Xlib: the window's own picture, which XWayland keeps even
    where the compositor gives clients no screenshot. Alpha is 255 in a window without it."""
    import ctypes
    import ctypes.util
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    # An X error (a window resized or gone between the question and the read) fails the read
    # below, rather than Xlib's default handler ending the test's process.
    global _ignore_x_errors
    if _ignore_x_errors is None:
        _ignore_x_errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x11.XSetErrorHandler(_ignore_x_errors)
    saved = {k: os.environ.get(k) for k in ("XAUTHORITY",)}
    if env.get("XAUTHORITY"):
        os.environ["XAUTHORITY"] = env["XAUTHORITY"]
    try:
        display = x11.XOpenDisplay(env["DISPLAY"].encode())
    finally:
        for k, v in saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
    if not display:
        raise RuntimeError("can't open the X display " + env["DISPLAY"])
    try:
        out = []
        for x, y in points:
            image = x11.XGetImage(display, int(window), x, y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
            if not image:
                raise RuntimeError("XGetImage failed")
            value = x11.XGetPixel(image, 0, 0)
            # XImage: four ints, the data pointer, then byte order, unit, bit order, pad, depth.
            depth = ctypes.c_int.from_address(image + 4 * 4 + ctypes.sizeof(ctypes.c_void_p) + 4 * 4).value
            alpha = (value >> 24) & 0xFF if depth == 32 else 255
            out.append((alpha, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF))
        return out
    finally:
        x11.XCloseDisplay(display)


# The lines of a compositor's log that warn, and those of them that the session's own making
# brings (no full desktop around the compositor, a software renderer).
_WARNING = re.compile(r"CRITICAL|WARNING|[Ww]arning|\[ERROR\]")
_SETTING = re.compile(r"gnome-session|GNOME_SETUP_DISPLAY|locale1|colord|glamor|DMA buffer|org\.gnome\.|"
                      r"xkbcomp|Could not resolve keysym|Unsupported maximum keycode|drmGetDevices|drm_lease|"
                      r"Failed to bind socket|swaybg|swaybar")


def compositor_warnings(session):
    """The warnings in the compositor's log that the session's setting doesn't explain: what a
    client's requests made the compositor complain of."""
    return [line for line in read_text(session.log).splitlines() if _WARNING.search(line) and not _SETTING.search(line)]


def x_screen_pixels(session, window, points):
    """The pixels (a, r, g, b) of X window `window` at the screen's `points`, read as
    x_window_pixels does; None at a point the window doesn't span (it may span only what it
    draws)."""
    out = session.run(["xdotool", "getwindowgeometry", "--shell", window]).stdout
    g = {k: int(v) for k, v in (line.split("=", 1) for line in out.splitlines() if "=" in line) if v.isdigit()}
    inside = [(x - g["X"], y - g["Y"]) for x, y in points
              if g["X"] <= x < g["X"] + g["WIDTH"] and g["Y"] <= y < g["Y"] + g["HEIGHT"]]
    try:
        read = iter(x_window_pixels(session.env, window, inside))
    except RuntimeError:  # the window changed as it was read: nothing is known of it this time
        return [None] * len(points)
    return [next(read) if g["X"] <= x < g["X"] + g["WIDTH"] and g["Y"] <= y < g["Y"] + g["HEIGHT"] else None
            for x, y in points]


class MutterSession(SwaySession):
    """GNOME's compositor, headless on a virtual monitor, with XWayland. It has no layer shell and no
    screenshot protocol for clients: tests read the X side (xdotool) instead of the screen."""

    name = "mutter"

    def start(self, timeout=30):
        self._make_folders("mutter", ("mutter", "setpriv", "dbus-run-session"))
        self.log = os.path.join(self.root, "mutter.log")
        width, height = self.size
        env = {"HOME": self.home, "XDG_RUNTIME_DIR": self.runtime, "PATH": "/usr/local/bin:/usr/bin:/bin",
               "LANG": "C.UTF-8"}
        note = os.path.join(self.home, "session.env")
        # mutter runs the command after "--" inside the session: it writes the session's variables.
        self._popen(["dbus-run-session", "--", "mutter", "--headless", "--wayland", "--virtual-monitor",
                     f"{width}x{height}", "--", "sh", "-c", f"env > {note}.part && mv {note}.part {note}; "
                     "exec sleep 100000"], env, self.log)
        deadline = time.monotonic() + timeout
        self._wait_until(lambda: os.path.exists(note), deadline, "mutter didn't start")
        with open(note) as f:
            found = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        self.env = {k: found[k] for k in ("HOME", "XDG_RUNTIME_DIR", "PATH", "WAYLAND_DISPLAY", "DISPLAY",
                                          "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "LANG") if k in found}
        self.env.update({"XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME"})
        if "DISPLAY" not in self.env:
            raise Unavailable("mutter started no XWayland")
