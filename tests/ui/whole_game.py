# SPDX-License-Identifier: MIT
"""Plays one whole real-time game of the running Brelmoor with real key events and
reads the game through the accessibility bus, as a screen reader would: the counters
after each leg, then the high-score list. Prints the list's lines and fails unless it
holds exactly the expected line. After the list, the OK buttons of the high-score window
and of How to Play must each give the keyboard back to the game, so F2 starts it again.

On X11 the keys and the screenshot of the list come from xdotool and ImageMagick. With
--wayland, on sway: keys through the virtual-keyboard protocol (wtype), window geometry
and focus from swaymsg, and the screenshot from grim.

usage: whole_game.py [--wayland] OUTPUT_DIR NAME EXPECTED_LINE
"""
import json
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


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
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                 r"^Brelmoor v1\.0$"], check=True, capture_output=True,
                                text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)

    def take_prompt(self, seconds):
        prompt = subprocess.run(["timeout", str(seconds), "xdotool", "search", "--sync",
                                 "--onlyvisible", "--name", "^Enter your Name$"],
                                capture_output=True, text=True)
        if prompt.returncode != 0:
            fail("no name prompt at the time-out")
        subprocess.run(["xdotool", "windowactivate", "--sync", prompt.stdout.split()[0]],
                       check=True)

    def screenshot_scores(self):
        scores = self.window(r"^Brelmoor High Score list\.$")
        subprocess.run(["import", "-window", scores, f"{self.out}/high-scores.png"], check=True)
        print("screenshot:", f"{self.out}/high-scores.png")

    def window(self, title):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], check=True,
                              capture_output=True, text=True).stdout.split()[0]

    def check_taskbar(self, title, listed):
        """The main window has a taskbar entry; the tool windows have none."""
        state = subprocess.run(["xprop", "-id", self.window(title), "_NET_WM_STATE"], check=True,
                               capture_output=True, text=True).stdout.strip()
        if ("_NET_WM_STATE_SKIP_TASKBAR" in state) == listed:
            fail(f"{title} should {'' if listed else 'not '}be on the taskbar: {state}")
        print(f"{title}: {state}")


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

    def screenshot_scores(self):
        scores = self.window("Brelmoor High Score list.")
        r = scores["rect"]
        path = f"{self.out}/high-scores.png"
        subprocess.run(["grim", "-g", f"{r['x']},{r['y']} {r['width']}x{r['height']}", path],
                       check=True)
        print("screenshot:", path)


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


def main():
    args = sys.argv[1:]
    wayland = args[0] == "--wayland"
    out, name, expected = args[1:] if wayland else args
    display = Wayland(out) if wayland else X11(out)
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


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def ship_scale(app):
    """Device pixels per designed pixel, from the ship's box of 19 designed pixels."""
    ship = named(app, Atspi.Role.FILLER, lambda name: name == "Ship")
    return ship.get_extents(Atspi.CoordType.SCREEN).width / 19


if __name__ == "__main__":
    main()
