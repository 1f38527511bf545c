#!/usr/bin/env python3
"""Starts the program and reads its accessibility tree through AT-SPI, as a screen reader does:
the main window is announced as a window (a frame), not a dialog; every control a user works
with has a name that says what it is and holds; the hints stay as descriptions.
   accessible_tree.py path/to/varnel LOGFILE"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi

program, log_path = sys.argv[1], sys.argv[2]
failures = []


def fail(text):
    failures.append(text)
    print("accessibility: " + text, file=sys.stderr)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_application(process):
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(300):
        if process.poll() is not None:
            return None
        for i in range(desktop.childCount):
            application = desktop.getChildAtIndex(i)
            try:
                if application is not None and application.get_process_id() == process.pid \
                        and application.childCount > 0:
                    # Every name read from the program as it is now, never from libatspi's
                    # cache of what it said while it started.
                    application.set_cache_mask(Atspi.Cache.NONE)
                    return application
            except Exception:
                continue
        time.sleep(0.1)
    return None


# (name, role, description or None): what a screen reader must be able to say of each control.
EXPECTED = [
    ("Test size in MB", pyatspi.ROLE_TEXT, "Size of the test file in MB (between 10MB..100GB)"),
    ("Block size in KB", pyatspi.ROLE_TEXT,
     "default = 64KB; use the cluster size of the drive (4KB)"),
    ("Double the test size", pyatspi.ROLE_PUSH_BUTTON, None),
    ("Halve the test size", pyatspi.ROLE_PUSH_BUTTON, None),
    ("Double the block size", pyatspi.ROLE_PUSH_BUTTON, None),
    ("Halve the block size", pyatspi.ROLE_PUSH_BUTTON, None),
    ("About Varnel", pyatspi.ROLE_PUSH_BUTTON, "Opens the about window (F1)"),
    ("Sequential write result", pyatspi.ROLE_TEXT, None),
    ("Sequential read result", pyatspi.ROLE_TEXT, None),
    ("Random access result", pyatspi.ROLE_TEXT, None),
    ("Messages", pyatspi.ROLE_LIST, None),
    # Qt announces a checkable tool button as a check box: pressed, read/write.
    ("Random test: read/write", pyatspi.ROLE_CHECK_BOX, None),
    ("Run", pyatspi.ROLE_PUSH_BUTTON, None),
]
# Roles of controls a user operates or reads a value from: each needs a name of its own.
NAMED_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_TEXT,
               pyatspi.ROLE_LIST, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
               pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_PROGRESS_BAR}

with open(log_path, "w") as log:
    process = subprocess.Popen([program], stdout=log, stderr=subprocess.STDOUT)
try:
    application = find_application(process)
    if application is None:
        print("accessibility: the program never showed on the accessibility bus; it said: "
              + open(log_path).read(), file=sys.stderr)
        sys.exit(1)
    # Qt fills the tree as the window shows; wait for the last control made.
    nodes = []
    for _ in range(100):
        nodes = list(walk(application))
        if any(node.name == "Messages" for node in nodes):
            break
        time.sleep(0.1)

    windows = [node for node in nodes
               if node.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW)
               and node.name.startswith("Varnel")]
    if len(windows) != 1:
        fail("expected one main window, found %r" % [(w.getRoleName(), w.name) for w in windows])
    elif windows[0].getRole() != pyatspi.ROLE_FRAME:
        fail("the main window is announced as %s, not as a window (frame)"
             % windows[0].getRoleName())

    for name, role, description in EXPECTED:
        found = [node for node in nodes if node.name == name]
        if len(found) != 1:
            fail("%d controls named %r" % (len(found), name))
            continue
        node = found[0]
        if role is not None and node.getRole() != role:
            fail("%r is a %s, expected %s" % (name, node.getRoleName(), role))
        if description is not None and node.description != description:
            fail("%r is described as %r, expected %r" % (name, node.description, description))

    # The random mode is a toggle, pressed at the start: read/write.
    toggles = [node for node in nodes if node.name == "Random test: read/write"]
    if toggles and not toggles[0].getState().contains(pyatspi.STATE_CHECKED):
        fail("the random-mode toggle is not pressed (read/write) at the start")

    # No control a user works with is nameless, and no two share a name.
    seen = {}
    for node in nodes:
        if node.getRole() not in NAMED_ROLES:
            continue
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            continue
        label = "%s (%s)" % (node.name, node.getRoleName())
        if not node.name.strip():
            fail("a %s with no name (description %r)" % (node.getRoleName(), node.description))
        elif node.name in seen:
            fail("two controls are called %s" % label)
        seen[node.name] = node
    print("accessibility: %d named controls: %s" % (len(seen), ", ".join(sorted(seen))))
finally:
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()

sys.exit(1 if failures else 0)
