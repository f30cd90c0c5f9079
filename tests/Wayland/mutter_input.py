"""A pointer and a keyboard on headless mutter, through its remote desktop on the session bus (the
compositor offers clients no virtual input): the input reaches whichever window mutter routes it
to, Wayland or X, as a user's hand does. Run as the session's user, with an interpreter that has
python3-gi and python3-dbus; reads one command a line on standard input and answers "ok" (or
"error …") to each:

    home                 the pointer to the top left corner
    move DX DY           the pointer by DX, DY (mutter moves a virtual pointer unaccelerated)
    button 1|0           the left button pressed or let go
    key KEYSYM 1|0       a key by its keysym pressed or let go
"""

import sys

import dbus

bus = dbus.SessionBus()
name = "org.gnome.Mutter.RemoteDesktop"
path = dbus.Interface(bus.get_object(name, "/org/gnome/Mutter/RemoteDesktop"), name).CreateSession()
session = dbus.Interface(bus.get_object(name, path), name + ".Session")
session.Start()
print("ready", flush=True)
for line in sys.stdin:
    words = line.split()
    try:
        if words[0] == "home":
            session.NotifyPointerMotionRelative(-100000.0, -100000.0)
        elif words[0] == "move":
            session.NotifyPointerMotionRelative(float(words[1]), float(words[2]))
        elif words[0] == "button":
            session.NotifyPointerButton(0x110, words[1] == "1")  # BTN_LEFT
        elif words[0] == "key":
            session.NotifyKeyboardKeysym(int(words[1], 0), words[2] == "1")
        print("ok", flush=True)
    except Exception as e:  # noqa: BLE001 - the test reads the reason
        print("error", e, flush=True)
