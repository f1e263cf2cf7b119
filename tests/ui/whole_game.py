# SPDX-License-Identifier: MIT
"""Plays one whole real-time game of the running Brelmoor with real X key events
(xdotool) and reads the game through the accessibility bus, as a screen reader
would: the counters after each leg, then the high-score list. Prints the list's
lines and fails unless it holds exactly the expected line.

usage: whole_game.py NAME EXPECTED_LINE
"""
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


def ship_place(app):
    ship = named(app, Atspi.Role.FILLER, lambda name: name == "Ship")
    box = ship.get_extents(Atspi.CoordType.SCREEN)
    return (box.x, box.y)


def wait_until_ship_stops(app, seconds=10):
    """The ship is at rest once it has not moved for a few hundred milliseconds."""
    end = time.monotonic() + seconds
    last = ship_place(app)
    still_since = time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.05)
        now = ship_place(app)
        if now != last:
            last, still_since = now, time.monotonic()
        elif time.monotonic() - still_since > 0.3:
            return last
    fail(f"the ship did not stop within {seconds} s")


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def leg(app, arrow):
    """Three presses give 30 twips per tick; the wall ahead stops the ship."""
    keys(arrow, arrow, arrow)
    time.sleep(0.3)
    return wait_until_ship_stops(app)


def main():
    name, expected = sys.argv[1], sys.argv[2]
    app = wait_for("game on the accessibility bus", game, 20)
    wait_for_label(app, "Time: 600")
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                             r"^Brelmoor v1\.0$"], check=True, capture_output=True,
                            text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    time.sleep(0.5)

    keys("F2")
    started = time.monotonic()
    wait_for_label(app, "Time: 599")
    print("down to the bottom wall at", leg(app, "Down"))
    # Each leg runs along a wall past its checkpoint line, then the cry follows at rest.
    for arrow, laps, ars in [("Right", "Laps: 0 1/4", "Ars: 1 (1)"),
                             ("Up", "Laps: 0 2/4", "Ars: 2 (2)"),
                             ("Left", "Laps: 0 3/4", "Ars: 3 (3)"),
                             ("Down", "Laps: 1 0/4", "Ars: 4 (4)")]:
        print(f"{arrow} to the wall at", leg(app, arrow))
        wait_for_label(app, laps)
        keys("space")
        wait_for_label(app, ars)
        print(f"  {laps}, {ars} after {time.monotonic() - started:.1f} s")

    prompt = subprocess.run(["timeout", "80", "xdotool", "search", "--sync", "--onlyvisible",
                             "--name", "^Enter your Name$"], capture_output=True, text=True)
    if prompt.returncode != 0:
        fail("no name prompt at the time-out")
    print(f"the prompt opened {time.monotonic() - started:.1f} s after F2")
    subprocess.run(["xdotool", "windowactivate", "--sync", prompt.stdout.split()[0]], check=True)
    subprocess.run(["xdotool", "type", "--delay", "40", name], check=True)
    keys("Return")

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


if __name__ == "__main__":
    main()
