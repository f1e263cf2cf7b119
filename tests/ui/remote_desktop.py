# SPDX-License-Identifier: MIT
"""Keys, clicks and screenshots on GNOME's compositor, mutter, through its own D-Bus
interfaces, as GNOME's remote-desktop service uses them; wtype and grim do not work there."""
import subprocess
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


class RemoteDesktop:
    """Input and screenshots through mutter's own D-Bus interfaces: a remote-desktop session
    bound to a screen cast of the whole monitor, whose PipeWire stream gives the pictures.
    The session ends with the connection, so it lives as long as this process."""

    KEYSYMS = {"F2": 0xffbf, "Left": 0xff51, "Up": 0xff52, "Right": 0xff53, "Down": 0xff54,
               "space": 0x20, "Return": 0xff0d, "Tab": 0xff09, "Shift": 0xffe1,
               "Super": 0xffeb}
    BUTTON_LEFT = 0x110  # BTN_LEFT of Linux's input codes

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        desktop = "org.gnome.Mutter.RemoteDesktop"
        cast = "org.gnome.Mutter.ScreenCast"
        self.session = self.call(desktop, "/org/gnome/Mutter/RemoteDesktop", desktop,
                                 "CreateSession", None, "(o)")[0]
        session_id = self.call(desktop, self.session, "org.freedesktop.DBus.Properties", "Get",
                               GLib.Variant("(ss)", (desktop + ".Session", "SessionId")),
                               "(v)")[0]
        cast_session = self.call(cast, "/org/gnome/Mutter/ScreenCast", cast, "CreateSession",
                                 GLib.Variant("(a{sv})", ({"remote-desktop-session-id":
                                                           GLib.Variant("s", session_id)},)),
                                 "(o)")[0]
        # The primary monitor, without the pointer drawn into the pictures.
        self.stream = self.call(cast, cast_session, cast + ".Session", "RecordMonitor",
                                GLib.Variant("(sa{sv})", ("", {"cursor-mode":
                                                               GLib.Variant("u", 0)})),
                                "(o)")[0]
        self.node = None

        def added(_bus, _sender, _path, _interface, _signal, parameters):
            self.node = parameters.unpack()[0]
        self.bus.signal_subscribe(None, cast + ".Stream", "PipeWireStreamAdded", self.stream,
                                  None, Gio.DBusSignalFlags.NONE, added)
        self.input("Start", None)
        context = GLib.MainContext.default()
        end = time.monotonic() + 10
        while self.node is None and time.monotonic() < end:
            context.iteration(False)
            time.sleep(0.01)
        if self.node is None:
            raise RuntimeError("mutter's screen cast gave no PipeWire stream")
        # The first event of a new session can be lost: a harmless one goes first.
        self.key("Shift")
        self.move(1023, 767)

    def call(self, name, path, interface, method, parameters, reply):
        answer = self.bus.call_sync(name, path, interface, method, parameters,
                                    GLib.VariantType(reply) if reply else None,
                                    Gio.DBusCallFlags.NONE, -1, None)
        return answer.unpack() if answer is not None else None

    def input(self, method, parameters):
        self.call("org.gnome.Mutter.RemoteDesktop", self.session,
                  "org.gnome.Mutter.RemoteDesktop.Session", method, parameters, None)

    def keysym(self, keysym, pressed):
        self.input("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, pressed)))

    def key(self, name, delay=0.06):
        # A character's keysym is its code point, in Latin-1.
        keysym = self.KEYSYMS[name] if len(name) > 1 else ord(name)
        self.keysym(keysym, True)
        self.keysym(keysym, False)
        time.sleep(delay)

    def move(self, x, y):
        self.input("NotifyPointerMotionAbsolute", GLib.Variant("(sdd)", (self.stream, x, y)))

    def button(self, pressed):
        self.input("NotifyPointerButton", GLib.Variant("(ib)", (self.BUTTON_LEFT, pressed)))

    def click(self, x, y, times=1):
        self.move(x, y)
        time.sleep(0.15)
        for _ in range(times):
            self.button(True)
            time.sleep(0.05)
            self.button(False)
            time.sleep(0.05)
        # Out of the way of the windows, so no hover look lingers in a screenshot.
        self.move(1023, 767)
        time.sleep(0.15)

    def drag(self, start, end, steps=10):
        self.move(*start)
        time.sleep(0.15)
        self.button(True)
        for step in range(1, steps + 1):
            time.sleep(0.03)
            self.move(start[0] + (end[0] - start[0]) * step / steps,
                      start[1] + (end[1] - start[1]) * step / steps)
        time.sleep(0.1)
        self.button(False)
        self.move(1023, 767)
        time.sleep(0.15)

    def screenshot(self, path):
        subprocess.run(["gst-launch-1.0", "-q", "pipewiresrc", f"path={self.node}",
                        "num-buffers=1", "!", "videoconvert", "!", "pngenc", "!", "filesink",
                        f"location={path}"], check=True, timeout=30)
