"""KDE's compositor's scripting service, for the jump's test where no KWin runs: org.kde.KWin's
/Scripting (org.kde.kwin.Scripting: loadScript, unloadScript) and each loaded script's object
(org.kde.kwin.Script: run). run() evaluates the script as KWin would, in node, against a
workspace that lists windows of the pids the test gives, and sends the D-Bus calls the script
makes through callDBus. It takes org.kde.KWin only when told, so the test can first jump with no
KWin on the bus. The test drives it as halvane.test.FakeKWin, object /FakeKWin, and reads what
happened from the file named by the fake's argument:

    Own()                 takes the name org.kde.KWin
    SetWindows(ai pids)   the pids of the windows the workspace lists
    SetVersion(i major)   6: scripts at /Scripting/Script<id>, workspace.windowList() and
                          .activeWindow, run() answered once the script ran; 5: scripts at
                          /<id>, workspace.clientList() and .activeClient, run() answered at once
                          and the script run a moment later, as older releases do
    SetSilent(b silent)   run() is never answered and the script never runs, as a KWin that hangs

The file holds what happened, in order, as JSON (rewritten on each change):

    ["loadScript", path, plugin, the file's text, its mode]
    ["run", object path]
    ["activated", pid]       the script set the active window
    ["callDBus", [destination, path, interface, method, arguments…], answer]
                             answer: "ok" or the error's name, null until it came
    ["unloadScript", plugin]

Needs Python's GObject introspection (python3-gi) and node.
"""

import json
import os
import subprocess
import sys

from gi.repository import Gio, GLib

SCRIPTING_XML = """
<node>
  <interface name="org.kde.kwin.Scripting">
    <method name="loadScript">
      <arg type="s" name="filePath" direction="in"/>
      <arg type="s" name="pluginName" direction="in"/>
      <arg type="i" direction="out"/>
    </method>
    <method name="unloadScript">
      <arg type="s" name="pluginName" direction="in"/>
      <arg type="b" direction="out"/>
    </method>
  </interface>
</node>
"""
SCRIPT_XML = """
<node>
  <interface name="org.kde.kwin.Script">
    <method name="run"/>
    <method name="stop"/>
  </interface>
</node>
"""
CONTROL_XML = """
<node>
  <interface name="halvane.test.FakeKWin">
    <method name="Own"/>
    <method name="SetWindows">
      <arg type="ai" name="pids" direction="in"/>
    </method>
    <method name="SetVersion">
      <arg type="i" name="major" direction="in"/>
    </method>
    <method name="SetSilent">
      <arg type="b" name="silent" direction="in"/>
    </method>
  </interface>
</node>
"""

# KWin's script globals as far as the jump's script uses them, with the workspace of either major
# release: what the script set active and the calls it made come back as JSON.
ENGINE = r"""
const six = process.argv[1] === "6";
const windows = JSON.parse(process.argv[2]).map(pid => ({pid}));
let active = null;
const calls = [];
const workspace = six
    ? {windowList: () => windows, set activeWindow(w) { active = w.pid; }}
    : {clientList: () => windows, set activeClient(w) { active = w.pid; }};
require("vm").runInNewContext(require("fs").readFileSync(0, "utf8"),
    {workspace, callDBus: (...args) => calls.push(args), print: () => {}});
console.log(JSON.stringify({active, calls}));
"""


def variant_of(value):
    if isinstance(value, bool):
        return GLib.Variant("b", value)
    if isinstance(value, int):
        return GLib.Variant("i", value)
    if isinstance(value, float):
        return GLib.Variant("d", value)
    return GLib.Variant("s", str(value))


class FakeKWin:
    def __init__(self, bus, record):
        self.bus = bus
        self.record = record
        self.calls = []
        self.save()
        self.windows = []
        self.version = 6
        self.silent = False
        self.held = []  # the calls a silent KWin never answers
        self.scripts = {}  # plugin name: (id, file path, registration id, object path)
        self.next_id = 0
        self.script_interface = Gio.DBusNodeInfo.new_for_xml(SCRIPT_XML).interfaces[0]
        bus.register_object("/Scripting", Gio.DBusNodeInfo.new_for_xml(SCRIPTING_XML).interfaces[0],
                            self.scripting_call, None, None)
        bus.register_object("/FakeKWin", Gio.DBusNodeInfo.new_for_xml(CONTROL_XML).interfaces[0],
                            self.control_call, None, None)

    def add(self, entry):
        self.calls.append(entry)
        self.save()

    def save(self):
        with open(self.record + ".part", "w") as f:
            json.dump(self.calls, f)
        os.replace(self.record + ".part", self.record)

    def scripting_call(self, bus, sender, path, interface, method, args, invocation):
        if method == "loadScript":
            file_path, plugin = args.unpack()
            try:
                with open(file_path, errors="replace") as f:
                    text = f.read()
                mode = oct(os.stat(file_path).st_mode & 0o777)
            except OSError:
                text, mode = None, None
            self.add(["loadScript", file_path, plugin, text, mode])
            if plugin in self.scripts:
                invocation.return_value(GLib.Variant("(i)", (-1,)))
                return
            script_id = self.next_id
            self.next_id += 1
            object_path = f"/Scripting/Script{script_id}" if self.version >= 6 else f"/{script_id}"
            registration = bus.register_object(object_path, self.script_interface,
                                               lambda *a, p=plugin: self.script_call(p, *a), None, None)
            self.scripts[plugin] = (script_id, file_path, registration, object_path)
            invocation.return_value(GLib.Variant("(i)", (script_id,)))
        elif method == "unloadScript":
            (plugin,) = args.unpack()
            self.add(["unloadScript", plugin])
            found = self.scripts.pop(plugin, None)
            if found:
                bus.unregister_object(found[2])
            invocation.return_value(GLib.Variant("(b)", (found is not None,)))

    def script_call(self, plugin, bus, sender, path, interface, method, args, invocation):
        self.add([method, path])
        if method != "run" or plugin not in self.scripts:
            invocation.return_value(None)
            return
        file_path = self.scripts[plugin][1]
        if self.silent:
            self.held.append(invocation)
            return
        if self.version >= 6:
            error = self.evaluate(file_path)
            if error:
                invocation.return_dbus_error("org.kde.kwin.Scripting.FileError", error)
            else:
                invocation.return_value(None)
        else:
            invocation.return_value(None)

            def later():
                self.evaluate(file_path)
                return False
            GLib.timeout_add(100, later)

    def evaluate(self, file_path):
        """Runs the script's file as KWin does; an error's text, or None."""
        try:
            with open(file_path, "rb") as f:
                text = f.read()
        except OSError as e:
            self.add(["unreadable", str(e)])
            return f"Could not open {file_path}"
        out = subprocess.run(["node", "-e", ENGINE, str(self.version), json.dumps(self.windows)], input=text,
                             capture_output=True, timeout=10)
        if out.returncode != 0:
            self.add(["script error", out.stderr.decode(errors="replace")])
            return None
        result = json.loads(out.stdout)
        if result["active"] is not None:
            self.add(["activated", result["active"]])
        for call in result["calls"]:
            self.send(call)
        return None

    def send(self, call):
        record = ["callDBus", call, None]
        self.add(record)
        destination, path, interface, method, *arguments = call

        def answered(bus, result):
            try:
                bus.call_finish(result)
                record[2] = "ok"
            except GLib.Error as e:
                record[2] = Gio.DBusError.get_remote_error(e) or e.message
            self.save()
        self.bus.call(destination, path, interface, method,
                      GLib.Variant.new_tuple(*[variant_of(a) for a in arguments]), None,
                      Gio.DBusCallFlags.NO_AUTO_START, 5000, None, answered)

    def control_call(self, bus, sender, path, interface, method, args, invocation):
        if method == "Own":
            Gio.bus_own_name_on_connection(bus, "org.kde.KWin", Gio.BusNameOwnerFlags.NONE, None, None)
            invocation.return_value(None)
        elif method == "SetWindows":
            (self.windows,) = args.unpack()
            invocation.return_value(None)
        elif method == "SetVersion":
            (self.version,) = args.unpack()
            invocation.return_value(None)
        elif method == "SetSilent":
            (self.silent,) = args.unpack()
            invocation.return_value(None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    FakeKWin(bus, sys.argv[1])

    def lost(*_):
        sys.exit("the fake's name is taken")
    Gio.bus_own_name_on_connection(bus, "halvane.test.FakeKWin", Gio.BusNameOwnerFlags.NONE, None, lost)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
