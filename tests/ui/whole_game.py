# SPDX-License-Identifier: MIT
"""Plays one whole real-time game of the running Brelmoor with real key events and
reads the game through the accessibility bus, as a screen reader would: the counters
after each leg, then the high-score list. Prints the list's lines and fails unless it
holds exactly the expected line. After the list, the OK buttons of the high-score window
and of How to Play must each give the keyboard back to the game, so F2 starts it again.

On X11 the keys and the screenshot of the list come from xdotool and ImageMagick. With
--wayland, on sway: keys through the virtual-keyboard protocol (wtype), window geometry
and focus from swaymsg, and the screenshot from grim. With --mutter, on GNOME's compositor,
where the game runs through XWayland: keys and clicks through mutter's remote-desktop
interface, screenshots from its screen cast, window geometry and focus from the X server,
and the title bars mutter draws read from their pixels. With --kwin, on KDE's kwin_x11: as on
X11, and each window the game shows, the name prompt among them, is asked to maximize as a
Plasma desktop asks, and must keep its size.

usage: whole_game.py [--wayland | --mutter | --kwin] OUTPUT_DIR NAME EXPECTED_LINE
"""
import json
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from remote_desktop import RemoteDesktop  # noqa: E402


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def nodes(root):
    """Every accessible below root, breadth first."""
    todo = [root]
    while todo:
        node = todo.pop(0)
        yield node
        todo.extend(node.get_child_at_index(i) for i in range(node.get_child_count()))


def wait_for(what, probe, seconds):
    """Polls probe() until it gives something other than None."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = probe()
        if found is not None:
            return found
        time.sleep(0.05)
    fail(f"no {what} within {seconds} s")


def game():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Brelmoor":
            return app
    return None


def named(app, role, predicate):
    """The first accessible of a role (or any) whose name passes predicate, read afresh."""
    app.clear_cache()
    for node in nodes(app):
        if role in (None, node.get_role()) and predicate(node.get_name()):
            return node
    return None


def label_text(app, prefix):
    node = named(app, Atspi.Role.LABEL, lambda name: name.startswith(prefix))
    return node.get_name() if node else None


def wait_for_label(app, text, seconds=5):
    """Waits until the counter that starts like text reads text."""
    prefix = text.split()[0]
    end = time.monotonic() + seconds
    while (last := label_text(app, prefix)) != text:
        if time.monotonic() > end:
            fail(f"the counter reads {last!r}, not {text!r}, after {seconds} s")
        time.sleep(0.05)


def wait_for_clock(app, seconds=5):
    """Waits until the time counter shows a running game, 599 down to 0. The clock moves
    every 100 ms, so a reader held up on a busy machine may never see 599 itself."""
    def running():
        text = label_text(app, "Time:")
        return text if text and 0 <= int(text.split()[1]) <= 599 else None
    return wait_for("a running clock", running, seconds)


def configured_sizes(window, act):
    """Every size the X server gives the X11 window while act() runs, as xev hears them."""
    with subprocess.Popen(["xev", "-id", window, "-event", "structure"],
                          stdout=subprocess.PIPE, text=True) as xev:
        time.sleep(0.5)
        act()
        time.sleep(1)
        xev.terminate()
        events = xev.stdout.read()
    return {(int(w), int(h))
            for w, h in re.findall(r"ConfigureNotify.*?width (\d+), height (\d+)", events, re.S)}


def ship_place(app):
    ship = named(app, Atspi.Role.FILLER, lambda name: name == "Ship")
    box = ship.get_extents(Atspi.CoordType.SCREEN)
    return (box.x, box.y)


class X11:
    def __init__(self, out):
        self.out = out

    def keys(self, *names):
        subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)

    def show_main_window(self):
        # Polled: xdotool's own wait ends in an X error when a window goes while it reads
        # the tree, as KWin's test window does just before.
        window = wait_for("main window", lambda: self.find(r"^Brelmoor v1\.0$"), 60)
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)

    def take_prompt(self, seconds):
        prompt = subprocess.run(["timeout", str(seconds), "xdotool", "search", "--sync",
                                 "--onlyvisible", "--name", "^Enter your Name$"],
                                capture_output=True, text=True)
        if prompt.returncode != 0:
            fail("no name prompt at the time-out")
        subprocess.run(["xdotool", "windowactivate", "--sync", prompt.stdout.split()[0]],
                       check=True)
        self.check_prompt()

    def check_prompt(self):
        """The prompt stays off the taskbar, and its size hints hold it at its size, so no
        window manager offers to maximize or widen it."""
        self.check_taskbar("^Enter your Name$", listed=False)
        hints = subprocess.run(["xprop", "-id", self.window("^Enter your Name$"),
                                "WM_NORMAL_HINTS"], check=True, capture_output=True,
                               text=True).stdout
        least = re.search(r"minimum size: (\d+) by (\d+)", hints)
        most = re.search(r"maximum size: (\d+) by (\d+)", hints)
        if not least or not most or least.groups() != most.groups():
            fail(f"the prompt can change its size: {hints.strip()}")
        print(f"the prompt is held at {least.group(1)} x {least.group(2)}")

    def screenshot_scores(self):
        scores = self.window(r"^Brelmoor High Score list\.$")
        subprocess.run(["import", "-window", scores, f"{self.out}/high-scores.png"], check=True)
        print("screenshot:", f"{self.out}/high-scores.png")

    def window(self, title):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], check=True,
                              capture_output=True, text=True).stdout.split()[0]

    def geometry(self, window):
        """The client area's place and size on the screen, and the frame's top height."""
        info = subprocess.run(["xwininfo", "-id", window], check=True, capture_output=True,
                              text=True).stdout
        value = {key: int(re.search(rf"{key}:\s+(-?\d+)", info).group(1))
                 for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                             "Height")}
        extents = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], check=True,
                                 capture_output=True, text=True).stdout
        top = int(extents.split("=")[1].split(",")[2])
        return (value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"],
                value["Height"], top)

    def find(self, title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def check_taskbar(self, title, listed):
        """The main window has a taskbar entry; the tool windows have none."""
        state = subprocess.run(["xprop", "-id", self.window(title), "_NET_WM_STATE"], check=True,
                               capture_output=True, text=True).stdout.strip()
        if ("_NET_WM_STATE_SKIP_TASKBAR" in state) == listed:
            fail(f"{title} should {'' if listed else 'not '}be on the taskbar: {state}")
        print(f"{title}: {state}")

    def check_frames(self, app):
        """openbox's title bars are not the game's to check; GNOME's are, on mutter."""

    def close_main_window(self):
        """The close box, as the window manager's key for it."""
        main = self.window(r"^Brelmoor v1\.0$")
        subprocess.run(["xdotool", "windowactivate", "--sync", main, "key", "--clearmodifiers",
                        "alt+F4"], check=True)


class Wayland:
    APP_ID = "org.brelmoor.Brelmoor"

    def __init__(self, out):
        self.out = out

    def keys(self, *names):
        # The compositor may drop the first key of a new virtual keyboard, and each call of
        # wtype makes one: a modifier goes first.
        command = ["wtype", "-M", "shift", "-m", "shift", "-s", "60"]
        for name in names:
            command += ["-k", name, "-s", "60"]
        subprocess.run(command, check=True)

    def type(self, text):
        # Text comes with a keymap of its own, which Qt takes in before the first key.
        subprocess.run(["wtype", "-M", "shift", "-m", "shift", "-s", "300", "-d", "40", text],
                       check=True)

    def windows(self):
        """Every window sway shows, tiled or floating."""
        tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], check=True,
                                         capture_output=True, text=True).stdout)
        todo = [tree]
        while todo:
            node = todo.pop()
            todo.extend(node.get("nodes", []) + node.get("floating_nodes", []))
            if node.get("pid"):
                yield node

    def window(self, title):
        return next((w for w in self.windows() if w.get("name") == title), None)

    def show_main_window(self):
        main = wait_for("main window on sway", lambda: self.window("Brelmoor v1.0"), 20)
        size = (main["window_rect"]["width"], main["window_rect"]["height"])
        print(f"main window: app id {main.get('app_id')}, {main.get('shell')}, "
              f"client area {size[0]} x {size[1]}, focused {main['focused']}")
        if main.get("app_id") != self.APP_ID:
            fail(f"the window's app id is {main.get('app_id')!r}, not {self.APP_ID!r}")
        if main.get("shell") != "xdg_shell":
            fail(f"the window runs through {main.get('shell')}, not natively on Wayland")
        if size != (273, 243):
            fail(f"the client area is {size[0]} x {size[1]}, not 273 x 243")
        if not main["focused"]:
            fail("the main window does not have the focus")

    def take_prompt(self, seconds):
        prompt = wait_for("name prompt", lambda: self.window("Enter your Name"), seconds)
        wait_for("name prompt with the focus",
                 lambda: True if self.window("Enter your Name")["focused"] else None, 5)
        print(f"the prompt has the keyboard focus ({prompt['shell']})")

    def check_taskbar(self, title, listed):
        """Wayland has no taskbar hint: a compositor lists what it chooses."""

    def check_frames(self, app):
        """sway's title bars have no buttons to check."""

    def close_main_window(self):
        subprocess.run(["swaymsg", '[title="^Brelmoor v1\\.0$"] kill'], check=True,
                       capture_output=True)

    def screenshot_scores(self):
        scores = self.window("Brelmoor High Score list.")
        r = scores["rect"]
        path = f"{self.out}/high-scores.png"
        subprocess.run(["grim", "-g", f"{r['x']},{r['y']} {r['width']}x{r['height']}", path],
                       check=True)
        print("screenshot:", path)


class Mutter(X11):
    """GNOME's compositor, where the game runs through XWayland: the X server tells where
    its windows are and which has the focus, mutter takes the input and gives the pictures.
    mutter draws the title bars of X11 windows itself."""

    def __init__(self, out):
        super().__init__(out)
        self.desktop = RemoteDesktop()

    def keys(self, *names):
        for name in names:
            self.desktop.key(name)

    def type(self, text):
        for character in text:
            self.desktop.key(character, 0.04)

    def focused(self, window):
        active = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True)
        return active.returncode == 0 and int(active.stdout) == int(window)

    def show_main_window(self):
        main = wait_for("main window on XWayland", lambda: self.find(r"^Brelmoor v1\.0$"), 20)
        x, y, width, height, _ = self.geometry(main)
        wm_class = subprocess.run(["xprop", "-id", main, "WM_CLASS"], check=True,
                                  capture_output=True, text=True).stdout.split("=")[1].strip()
        print(f"main window: WM_CLASS {wm_class}, client area {width} x {height} at {x}, {y}, "
              f"focused {self.focused(main)}")
        # The desktop entry's StartupWMClass names the first of the two.
        if wm_class != '"brelmoor", "Brelmoor"':
            fail(f"the window's WM_CLASS is {wm_class}, not \"brelmoor\", \"Brelmoor\"")
        if (width, height) != (273, 243):
            fail(f"the client area is {width} x {height}, not 273 x 243")
        wait_for("the main window with the focus", lambda: True if self.focused(main) else None, 5)

    def take_prompt(self, seconds):
        prompt = wait_for("name prompt", lambda: self.find("^Enter your Name$"), seconds)
        wait_for("name prompt with the focus",
                 lambda: True if self.focused(prompt) else None, 5)
        print("the prompt has the keyboard focus")
        self.check_prompt()

    def shot_of(self, window, name):
        """A screenshot of the window with its frame, and the frame's measures."""
        x, y, width, height, top = self.geometry(window)
        screen = f"{self.out}/screen.png"
        self.desktop.screenshot(screen)
        path = f"{self.out}/{name}.png"
        subprocess.run(["convert", screen, "-crop", f"{width}x{height + top}+{x}+{y - top}",
                        "+repage", path], check=True)
        print("screenshot:", path)
        return path, width, top

    def caption(self, window, name):
        """The caption as the title bar shows it, read from its pixels."""
        path, width, top = self.shot_of(window, name)
        bar = f"{self.out}/{name}-title.png"
        subprocess.run(["convert", path, "-crop", f"{width}x{top}+0+0", "+repage", "-colorspace",
                        "gray", "-resize", "400%", bar], check=True)
        read = subprocess.run(["tesseract", bar, "-", "--psm", "7"], check=True,
                              capture_output=True, text=True).stdout.strip()
        print(f"{name}'s title bar reads {read!r}")
        return read

    def check_first_word(self, window, name, word):
        read = self.caption(window, name)
        first = re.search(r"[A-Za-z]+", read)
        if not first or first.group(0) != word:
            fail(f"{name}'s caption starts {read!r}, not with {word!r}")

    def screenshot_scores(self):
        scores = self.window(r"^Brelmoor High Score list\.$")
        self.check_first_word(scores, "high-scores", "Brelmoor")

    @staticmethod
    def ink(path, box):
        """How far the darkest and lightest pixels of a box lie apart, 0 to 1."""
        return float(subprocess.run(["convert", path, "-crop", box, "+repage", "-colorspace",
                                     "gray", "-format", "%[fx:maxima-minima]", "info:"],
                                    check=True, capture_output=True, text=True).stdout)

    def check_frames(self, app):
        main = self.window(r"^Brelmoor v1\.0$")
        self.check_title_bar(main)
        self.check_maximize_requests(main)
        self.check_about(app)

    def check_title_bar(self, main):
        """A close box, and nothing where Qt's own title bar has its maximize button: 31 to
        42 pixels left of the client area's right edge."""
        _, _, width, _, top = self.geometry(main)
        path, _, _ = self.shot_of(main, "main-window")
        bar_y = top // 2 - 11
        close_ink = self.ink(path, f"20x22+{width - 26}+{bar_y}")
        maximize_ink = self.ink(path, f"20x22+{width - 48}+{bar_y}")
        print(f"title bar: ink {close_ink:.2f} at the close box, {maximize_ink:.2f} where a "
              "maximize button would be")
        if close_ink < 0.3:
            fail("the main window's title bar shows no close box")
        if maximize_ink > 0.15:
            fail("the main window's title bar shows something at the maximize button's place")
        allowed = subprocess.run(["xprop", "-id", main, "_NET_WM_ALLOWED_ACTIONS"], check=True,
                                 capture_output=True, text=True).stdout
        if "MAXIMIZE" in allowed:
            fail(f"mutter offers to maximize the main window: {allowed.strip()}")

    def check_maximize_requests(self, main):
        """Every size the window is given while it is asked to grow, as the X server tells it."""
        x, y, width, _, top = self.geometry(main)

        def ask():
            self.desktop.click(x + width - 36, y - top // 2)
            # A double click on the title bar maximizes on GNOME, and so does Super+Up.
            self.desktop.click(x + width // 2, y - top // 2, times=2)
            self.desktop.keysym(RemoteDesktop.KEYSYMS["Super"], True)
            self.desktop.key("Up")
            self.desktop.keysym(RemoteDesktop.KEYSYMS["Super"], False)
            time.sleep(1)
            # A move by the title bar: the X server tells of it too, so the listening is
            # shown to work.
            self.desktop.drag((x + width // 3, y - top // 2), (x + width // 3 + 40, y - top // 2))
        sizes = configured_sizes(main, ask)
        state = subprocess.run(["xprop", "-id", main, "_NET_WM_STATE"], check=True,
                               capture_output=True, text=True).stdout.strip()
        print(f"sizes given while asked to maximize and moved: {sorted(sizes) or 'none'}; {state}")
        if not sizes:
            fail("the X server told of no move of the main window")
        if sizes != {(273, 243)} or "MAXIMIZED" in state:
            fail(f"the main window grew: {sorted(sizes)}, {state}")
        if self.geometry(main)[2:4] != (273, 243):
            fail(f"the main window is {self.geometry(main)[2:4]} after the maximize requests")
        self.shot_of(main, "main-window-after-maximize")

    def check_about(self, app):
        about_button = named(app, Atspi.Role.PUSH_BUTTON, lambda n: n == "About")
        box = about_button.get_extents(Atspi.CoordType.SCREEN)
        self.desktop.click(box.x + box.width // 2, box.y + box.height // 2)
        about = wait_for("About", lambda: self.find("^About "), 10)
        wait_for("About with the focus", lambda: True if self.focused(about) else None, 5)
        self.check_first_word(about, "about", "About")
        self.check_taskbar("^About ", listed=False)
        self.keys("Return")
        wait_for("About hidden", lambda: None if self.find("^About ") else True, 5)

    def close_main_window(self):
        main = self.window(r"^Brelmoor v1\.0$")
        x, y, width, height, top = self.geometry(main)
        self.desktop.click(x + width - 18, y - top // 2)


class KWin(X11):
    """KDE's window manager on X11. Every window of the game is held at its size, so KWin
    must offer to maximize or resize none of them, and each must keep its size when asked
    to maximize all the same: by the client message a pager or wmctrl sends, and by KWin's
    own shortcut, Meta+PgUp."""

    def show_main_window(self):
        self.check_requests_reach_kwin()
        super().show_main_window()

    def check_taskbar(self, title, listed):
        """Each window whose taskbar entry is checked is asked to maximize too."""
        super().check_taskbar(title, listed)
        self.check_held(title)

    def maximized(self, window):
        state = xprop(window, "_NET_WM_STATE")
        return "_NET_WM_STATE_MAXIMIZED_VERT" in state or "_NET_WM_STATE_MAXIMIZED_HORZ" in state

    def message(self, window, change):
        subprocess.run(["wmctrl", "-i", "-r", window, "-b",
                        f"{change},maximized_vert,maximized_horz"], check=True)

    def shortcut(self, window):
        subprocess.run(["xdotool", "windowactivate", "--sync", window, "key", "super+Prior"],
                       check=True)

    def check_requests_reach_kwin(self):
        """Both requests maximize a window that may grow, so a size kept below is KWin's
        answer. The shortcut works once kglobalaccel has taken KWin's keys, a moment after
        KWin starts, and it toggles: it is pressed again only after it has had time."""
        with subprocess.Popen(["xmessage", "-name", "growing", "a window that may grow"],
                              stderr=subprocess.DEVNULL) as control:
            window = wait_for("the window that may grow", lambda: self.find("^growing$"), 10)
            before = self.geometry(window)[2:4]
            self.message(window, "add")
            wait_for("a maximize by the client message",
                     lambda: True if self.maximized(window) else None, 5)
            by_message = self.geometry(window)[2:4]
            self.message(window, "remove")
            wait_for("the window restored", lambda: None if self.maximized(window) else True, 5)
            end = time.monotonic() + 15
            while not self.maximized(window):
                if time.monotonic() > end:
                    fail("KWin's Meta+PgUp did not maximize a window that may grow")
                self.shortcut(window)
                time.sleep(1)
            by_shortcut = self.geometry(window)[2:4]
            control.terminate()
        print(f"a window that may grow: {before} maximized to {by_message} by the client "
              f"message and to {by_shortcut} by Meta+PgUp")

    def check_held(self, title):
        window = self.window(title)
        allowed = xprop(window, "_NET_WM_ALLOWED_ACTIONS").split("=")[-1].strip()
        offered = [action for action in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE")
                   if f"_NET_WM_ACTION_{action}" in allowed]
        before = self.geometry(window)[2:4]
        after = {}

        def ask():
            self.message(window, "add")
            time.sleep(1)
            after["message"] = self.geometry(window)[2:4], self.maximized(window)
            # Undone, so that a maximize it made does not hide the shortcut's.
            self.message(window, "remove")
            self.shortcut(window)
            time.sleep(1)
            after["shortcut"] = self.geometry(window)[2:4], self.maximized(window)
        sizes = configured_sizes(window, ask)
        print(f"{title}: KWin allows {allowed}; {before[0]} x {before[1]} before, "
              f"{after['message']} after the client message, {after['shortcut']} after "
              f"Meta+PgUp (size, maximized); sizes given {sorted(sizes) or 'none'}")
        if offered:
            fail(f"KWin offers to {', '.join(offered).lower()} {title}")
        for request, (size, maximized) in after.items():
            if size != before or maximized:
                fail(f"{title} became {size}, maximized {maximized}, by the {request}")
        if sizes - {before}:
            fail(f"{title} was given the sizes {sorted(sizes - {before})}")

    def check_frames(self, app):
        """About, the one window the game has not shown yet, is asked as the others were."""
        about_button = named(app, Atspi.Role.PUSH_BUTTON, lambda n: n == "About")
        box = about_button.get_extents(Atspi.CoordType.SCREEN)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                        str(box.y + box.height // 2), "click", "1"], check=True)
        wait_for("About", lambda: self.find("^About "), 10)
        self.check_taskbar("^About ", listed=False)
        self.keys("Return")
        wait_for("About hidden", lambda: None if self.find("^About ") else True, 5)


def xprop(window, name):
    return subprocess.run(["xprop", "-id", window, name], check=True, capture_output=True,
                          text=True).stdout


def leg(display, app, arrow):
    """Three presses give 30 twips per tick, two designed pixels; the wall ahead stops the
    ship. Gives where it stopped, and its speed in pixels per second while at full speed:
    between a fifth and four fifths of the way, after it has sped up and before it stops."""
    start = ship_place(app)
    display.keys(arrow, arrow, arrow)
    samples = []
    last, last_moved = start, time.monotonic()
    end = last_moved + 10
    while time.monotonic() < end:
        now, t = ship_place(app), time.monotonic()
        samples.append((t, abs(now[0] - start[0]) + abs(now[1] - start[1])))
        if now != last:
            last, last_moved = now, t
        elif samples[-1][1] and t - last_moved > 0.3:
            break
    else:
        fail("the ship did not stop within 10 s")
    distance = samples[-1][1]
    steady = [(t, d) for t, d in samples if 0.2 * distance <= d <= 0.8 * distance]
    mean_t = sum(t for t, _ in steady) / len(steady)
    mean_d = sum(d for _, d in steady) / len(steady)
    speed = (sum((t - mean_t) * (d - mean_d) for t, d in steady) /
             sum((t - mean_t) ** 2 for t, _ in steady))
    return last, speed


def check_dark(display):
    """Under GNOME's dark style, the side panel is dark and the course stays white, with
    its black walls."""
    main = wait_for("main window on XWayland", lambda: display.find(r"^Brelmoor v1\.0$"), 20)
    time.sleep(1)
    path, _, top = display.shot_of(main, "main-window-dark")

    def at(x, y):
        return float(subprocess.run(["convert", path, "-crop", f"1x1+{x}+{y + top}", "+repage",
                                     "-colorspace", "gray", "-format", "%[fx:255*p]", "info:"],
                                    check=True, capture_output=True, text=True).stdout)
    panel, course, wall = at(268, 100), at(5, 5), at(0, 100)
    print(f"dark style: panel luminance {panel:.0f}, course {course:.0f}, left wall {wall:.0f}")
    if panel > 100:
        fail("the game stays light under GNOME's dark style")
    if course < 250 or wall > 100:
        fail("the course lost its white ground or its black walls under the dark style")


def main():
    args = sys.argv[1:]
    if args[0] == "--mutter-dark":
        check_dark(Mutter(args[1]))
        return
    platforms = {"--wayland": Wayland, "--mutter": Mutter, "--kwin": KWin}
    platform = platforms.get(args[0], X11)
    out, name, expected = args[1:] if args[0] in platforms else args
    display = platform(out)
    app = wait_for("game on the accessibility bus", game, 20)
    wait_for_label(app, "Time: 600")
    display.show_main_window()
    time.sleep(0.5)

    display.keys("F2")  # with no click first
    started = time.monotonic()
    wait_for_clock(app)
    place, speed = leg(display, app, "Down")
    print("down to the bottom wall at", place)
    pixels_per_tick = 2 * ship_scale(app)
    rates = [speed / pixels_per_tick]
    # Each leg runs along a wall past its checkpoint line, then the cry follows at rest.
    for arrow, laps, ars in [("Right", "Laps: 0 1/4", "Ars: 1 (1)"),
                             ("Up", "Laps: 0 2/4", "Ars: 2 (2)"),
                             ("Left", "Laps: 0 3/4", "Ars: 3 (3)"),
                             ("Down", "Laps: 1 0/4", "Ars: 4 (4)")]:
        place, speed = leg(display, app, arrow)
        print(f"{arrow} to the wall at", place)
        rates.append(speed / pixels_per_tick)
        wait_for_label(app, laps)
        display.keys("space")
        wait_for_label(app, ars)
        print(f"  {laps}, {ars} after {time.monotonic() - started:.1f} s")
    rates.sort()
    print("movement ticks per second, leg by leg:", " ".join(f"{r:.1f}" for r in rates))
    # The middle leg's figure: one leg held up by a busy machine does not decide it. Under
    # the sanitizers the rate measures them, not the game; the legs' behaviour still counts.
    if os.environ.get("BRELMOOR_SANITIZED"):
        print("a sanitizer build: the rate is shown, not checked")
    elif not 80 <= rates[2] <= 86.7:
        fail(f"the ship moved {rates[2]:.1f} ticks per second, not 83.3")

    display.take_prompt(80)
    print(f"the prompt opened {time.monotonic() - started:.1f} s after F2")
    display.type(name)
    display.keys("Return")

    scores = wait_for("high-score window", lambda: named(
        app, None, lambda n: n == "Brelmoor High Score list."), 10)
    listbox = wait_for("list with a line", lambda: next(
        (n for n in nodes(scores) if n.get_role() == Atspi.Role.LIST and n.get_child_count()),
        None), 10)
    lines = [listbox.get_child_at_index(i).get_name() for i in range(listbox.get_child_count())]
    for line in lines:
        print("high score:", line)
    if lines != [expected]:
        fail(f"the list reads {lines}, not [{expected!r}]")
    display.screenshot_scores()
    display.check_taskbar(r"^Brelmoor v1\.0$", listed=True)
    display.check_taskbar(r"^Brelmoor High Score list\.$", listed=False)

    # OK has the high-score window's focus; then Tab goes round the panel to How to Play.
    display.keys("Return")
    wait_for("the high-score window hidden", lambda: True if not showing(scores) else None, 5)
    time.sleep(0.3)
    display.keys("Tab", "Tab", "Tab", "Tab", "space")
    help_window = wait_for("How to Play", lambda: named(
        app, None, lambda n: n == "How to Play"), 10)
    wait_for("How to Play shown", lambda: True if showing(help_window) else None, 5)
    display.check_taskbar("^How to Play$", listed=False)
    time.sleep(0.3)
    display.keys("Return")
    wait_for("How to Play hidden", lambda: True if not showing(help_window) else None, 5)
    time.sleep(0.3)
    display.keys("F2")
    wait_for_clock(app)
    print("after both OKs, F2 started the next game")
    display.check_frames(app)
    display.close_main_window()


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def ship_scale(app):
    """Device pixels per designed pixel, from the ship's box of 19 designed pixels."""
    ship = named(app, Atspi.Role.FILLER, lambda name: name == "Ship")
    return ship.get_extents(Atspi.CoordType.SCREEN).width / 19


if __name__ == "__main__":
    main()
