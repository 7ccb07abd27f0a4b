# What the end-to-end tests' AT-SPI readers share (accessible_tree.py for the lookup window,
# notes_a11y.py for the notes window): finding the program on the accessibility bus by its
# process id, and walking its accessible tree as a screen reader does. Uses Debian's
# python3-pyatspi, so it runs with the system's Python.
import sys
import time

import pyatspi


def find_application(pid, seconds):
    """The program's accessible application, waiting up to `seconds` for it to appear."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            try:
                if application is not None and application.get_process_id() == pid:
                    return application
            except Exception:  # an application that went away while being asked
                continue
        time.sleep(0.2)
    sys.exit(f"the program (pid {pid}) did not appear on the accessibility bus")


def walk(node, leaf_roles):
    """Every accessible below node, depth first; the items of a node of `leaf_roles` left out."""
    yield node
    if node.getRole() in leaf_roles:
        return
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child, leaf_roles)
