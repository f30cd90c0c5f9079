"""A desktop portal that offers GlobalShortcuts, on the session bus it is started on, for tests
of the hot keys where no installed portal has that interface. It speaks the portal's request
pattern: each call answers at once with a request's object path (from the caller's name and its
handle_token) and then sends that request's Response. It binds every shortcut asked for with its
preferred trigger. The test drives it through an interface of its own on the same object:

    Activate(s id)  sends Activated (then Deactivated) for the id, to the last session's owner
    Bound() -> s    the shortcuts bound so far, as JSON: [[id, {description, preferred_trigger}], …]

It offers the Screenshot interface too, for the capture tests: FakeScreenshot, below.

Needs Python's GObject introspection (python3-gi); run with an interpreter that has it.
"""

import json
import os
import struct
import sys
import zlib

from gi.repository import Gio, GLib

PATH = "/org/freedesktop/portal/desktop"
XML = """
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <method name="ListShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="halvane.test.FakePortal">
    <method name="Activate">
      <arg type="s" name="id" direction="in"/>
    </method>
    <method name="Bound">
      <arg type="s" name="shortcuts" direction="out"/>
    </method>
  </interface>
</node>
"""


class FakePortal:
    def __init__(self, bus):
        self.bus = bus
        self.bound = []
        self.session = None
        self.owner = None
        self.timestamp = 1
        node = Gio.DBusNodeInfo.new_for_xml(XML)
        for interface in node.interfaces:
            bus.register_object(PATH, interface, self.call, self.get_property, None)

    @staticmethod
    def handle(kind, sender, token):
        """A request's or session's object path, made from the caller's name and its token."""
        return f"{PATH}/{kind}/{sender[1:].replace('.', '_')}/{token}"

    def request_path(self, sender, options):
        return self.handle("request", sender, options.get("handle_token", "t"))

    def respond(self, sender, path, results):
        """The request's Response, after the call's own answer has gone out."""
        def send():
            self.bus.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                                 GLib.Variant("(ua{sv})", (0, results)))
            return False
        GLib.timeout_add(50, send)

    def call(self, bus, sender, path, interface, method, args, invocation):
        if method == "CreateSession":
            (options,) = args.unpack()
            self.session = self.handle("session", sender, options.get("session_handle_token", "s"))
            self.owner = sender
            request = self.request_path(sender, options)
            invocation.return_value(GLib.Variant("(o)", (request,)))
            self.respond(sender, request, {"session_handle": GLib.Variant("s", self.session)})
        elif method == "BindShortcuts":
            session, shortcuts, _parent, options = args.unpack()
            self.bound = shortcuts
            request = self.request_path(sender, options)
            invocation.return_value(GLib.Variant("(o)", (request,)))
            given = [(i, {"description": GLib.Variant("s", p.get("description", "")),
                          "trigger_description": GLib.Variant("s", p.get("preferred_trigger", ""))})
                     for i, p in shortcuts]
            self.respond(sender, request, {"shortcuts": GLib.Variant("a(sa{sv})", given)})
        elif method == "ListShortcuts":
            session, options = args.unpack()
            request = self.request_path(sender, options)
            invocation.return_value(GLib.Variant("(o)", (request,)))
            self.respond(sender, request, {})
        elif method == "Activate":
            (shortcut,) = args.unpack()
            if self.session:
                for name in ("Activated", "Deactivated"):
                    self.timestamp += 1
                    bus.emit_signal(self.owner, PATH, "org.freedesktop.portal.GlobalShortcuts", name,
                                    GLib.Variant("(osta{sv})", (self.session, shortcut, self.timestamp, {})))
            invocation.return_value(None)
        elif method == "Bound":
            invocation.return_value(GLib.Variant("(s)", (json.dumps(self.bound),)))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def get_property(self, bus, sender, path, interface, name):
        return GLib.Variant("u", 1) if name == "version" else None


REMOTE_DESKTOP_XML = """
<node>
  <interface name="org.freedesktop.portal.RemoteDesktop">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="SelectDevices">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="Start">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="NotifyKeyboardKeycode">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="i" name="keycode" direction="in"/>
      <arg type="u" name="state" direction="in"/>
    </method>
    <method name="NotifyKeyboardKeysym">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="i" name="keysym" direction="in"/>
      <arg type="u" name="state" direction="in"/>
    </method>
    <property name="AvailableDeviceTypes" type="u" access="read"/>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="halvane.test.FakeRemoteDesktop">
    <method name="Refuse">
      <arg type="b" name="refuse" direction="in"/>
    </method>
    <method name="CloseSession"/>
    <method name="Received">
      <arg type="s" name="json" direction="out"/>
    </method>
  </interface>
</node>
"""


class FakeRemoteDesktop:
    """RemoteDesktop on the same object, with a keyboard (and a pointer) to offer. Start answers as
    the user would: allowed, with the devices asked for and a new restore token each time
    ("token-1", "token-2", …), or, once told to refuse, cancelled. It records what it is asked and
    sent; the test drives it through its own interface:

        Refuse(b)       the user allows (false) or cancels (true) the next Starts
        CloseSession()  the desktop ends the started session (Session.Closed to its owner)
        Received() -> s as JSON: {"sessions": [{options of SelectDevices, "parent_window"}, …],
                        "keys": [[kind ("keysym" or "keycode"), value, state], …]}
    """

    def __init__(self, bus):
        self.bus = bus
        self.refusing = False
        self.sessions = []  # what each session was asked, in order
        self.keys = []
        self.started = None  # the session path that may type, and its owner
        self.tokens = 0
        node = Gio.DBusNodeInfo.new_for_xml(REMOTE_DESKTOP_XML)
        for interface in node.interfaces:
            bus.register_object(PATH, interface, self.call, self.get_property, None)

    def respond(self, sender, path, code, results):
        def send():
            self.bus.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                                 GLib.Variant("(ua{sv})", (code, results)))
            return False
        GLib.timeout_add(50, send)

    def request(self, sender, options, invocation):
        path = FakePortal.handle("request", sender, options.get("handle_token", "t"))
        invocation.return_value(GLib.Variant("(o)", (path,)))
        return path

    def call(self, bus, sender, path, interface, method, args, invocation):
        if method == "CreateSession":
            (options,) = args.unpack()
            session = FakePortal.handle("session", sender, options.get("session_handle_token", "s"))
            self.sessions.append({"session": session})
            request = self.request(sender, options, invocation)
            self.respond(sender, request, 0, {"session_handle": GLib.Variant("s", session)})
        elif method == "SelectDevices":
            session, options = args.unpack()
            self.sessions[-1].update({k: v for k, v in options.items() if k != "handle_token"})
            self.respond(sender, self.request(sender, options, invocation), 0, {})
        elif method == "Start":
            session, parent, options = args.unpack()
            self.sessions[-1]["parent_window"] = parent
            request = self.request(sender, options, invocation)
            if self.refusing:
                self.respond(sender, request, 1, {})
                return
            self.tokens += 1
            self.started = (session, sender)
            self.respond(sender, request, 0, {"devices": GLib.Variant("u", self.sessions[-1].get("types", 0)),
                                              "restore_token": GLib.Variant("s", f"token-{self.tokens}")})
        elif method in ("NotifyKeyboardKeysym", "NotifyKeyboardKeycode"):
            session, _options, value, state = args.unpack()
            if not self.started or session != self.started[0]:
                invocation.return_dbus_error("org.freedesktop.DBus.Error.AccessDenied", "no started session")
                return
            self.keys.append(["keysym" if method.endswith("Keysym") else "keycode", value, state])
            invocation.return_value(None)
        elif method == "Refuse":
            (self.refusing,) = args.unpack()
            invocation.return_value(None)
        elif method == "CloseSession":
            if self.started:
                session, owner = self.started
                self.started = None
                bus.emit_signal(owner, session, "org.freedesktop.portal.Session", "Closed",
                                GLib.Variant("(a{sv})", ({},)))
            invocation.return_value(None)
        elif method == "Received":
            invocation.return_value(GLib.Variant("(s)", (json.dumps({"sessions": self.sessions, "keys": self.keys}),)))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def get_property(self, bus, sender, path, interface, name):
        # Keyboard, pointer and touchscreen; the version that has restore tokens.
        return {"version": GLib.Variant("u", 2), "AvailableDeviceTypes": GLib.Variant("u", 7)}.get(name)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    FakePortal(bus)
    FakeScreenshot(bus)
    FakeRemoteDesktop(bus)
    loop = GLib.MainLoop()

    def lost(*_):
        sys.exit("the portal's name is taken")
    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                                   None, lost)
    loop.run()


SCREENSHOT_XML = """
<node>
  <interface name="org.freedesktop.portal.Screenshot">
    <method name="Screenshot">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="PickColor">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="halvane.test.FakeScreenshot">
    <method name="Refuse">
      <arg type="u" name="code" direction="in"/>
    </method>
    <method name="Asked">
      <arg type="s" name="requests" direction="out"/>
    </method>
  </interface>
</node>
"""


class FakeScreenshot:
    """The portal's Screenshot interface: Screenshot answers with the URI of a PNG it writes (the
    picture below), PickColor with the colour below. The test drives it through its own interface:

        Refuse(u code)   the next request answers `code` (1 cancelled, 2 failed) with no results
        Asked() -> s     the requests so far, as JSON: [[method, {option: value}], …]
    """

    PICTURE = (40, 30)  # quarters, left to right and top to bottom: red, green, blue, white
    QUARTERS = ((255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255))
    COLOUR = (0.2, 0.4, 0.6)  # #336699

    def __init__(self, bus):
        self.bus = bus
        self.asked = []
        self.refusal = 0
        self.shots = 0
        node = Gio.DBusNodeInfo.new_for_xml(SCREENSHOT_XML)
        for interface in node.interfaces:
            bus.register_object(PATH, interface, self.call, self.get_property, None)

    @classmethod
    def pixel(cls, x, y):
        width, height = cls.PICTURE
        return cls.QUARTERS[(2 if y >= height // 2 else 0) + (1 if x >= width // 2 else 0)]

    @classmethod
    def png(cls):
        width, height = cls.PICTURE
        rows = b"".join(b"\0" + b"".join(bytes(cls.pixel(x, y)) for x in range(width)) for y in range(height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

    def call(self, bus, sender, path, interface, method, args, invocation):
        if method in ("Screenshot", "PickColor"):
            _parent, options = args.unpack()
            self.asked.append([method, {k: v for k, v in options.items() if k != "handle_token"}])
            request = FakePortal.handle("request", sender, options.get("handle_token", "t"))
            invocation.return_value(GLib.Variant("(o)", (request,)))
            code, self.refusal = self.refusal, 0
            results = {}
            if code == 0 and method == "Screenshot":
                self.shots += 1
                shot = os.path.join(os.environ.get("XDG_RUNTIME_DIR") or "/tmp", f"portal-shot-{self.shots}.png")
                with open(shot, "wb") as f:
                    f.write(self.png())
                results["uri"] = GLib.Variant("s", "file://" + shot)
            elif code == 0:
                results["color"] = GLib.Variant("(ddd)", self.COLOUR)

            def send():
                bus.emit_signal(sender, request, "org.freedesktop.portal.Request", "Response",
                                GLib.Variant("(ua{sv})", (code, results)))
                return False
            GLib.timeout_add(50, send)
        elif method == "Refuse":
            (self.refusal,) = args.unpack()
            invocation.return_value(None)
        elif method == "Asked":
            invocation.return_value(GLib.Variant("(s)", (json.dumps(self.asked),)))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def get_property(self, bus, sender, path, interface, name):
        return GLib.Variant("u", 2) if name == "version" else None


if __name__ == "__main__":
    main()
