#!/usr/bin/python3
# Reads lumetra-notas over AT-SPI, as a screen reader does, for the end-to-end tests:
#
#   notes_a11y.py wait-done      waits until the progress text says the check ended
#   notes_a11y.py rows           the rejections table, one tab-separated line per row
#   notes_a11y.py counts         the text of the status line's counts
#   notes_a11y.py cancel-answer  waits for the check to run, presses Esc (Cancelar) with xdotool
#                                and prints the milliseconds until the Cancelar button is seen
#                                disabled and the progress text says incomplete
#
# The program is found by its process id (LUMETRA_PID).
import os
import subprocess
import sys
import time

import atspi_reader
import pyatspi


def find_application(pid):
    return atspi_reader.find_application(pid, 20)


def walk(node):
    return atspi_reader.walk(node, (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE))


def named(application, name, role=None, prefix=False):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        for node in walk(application):
            matches = node.name.startswith(name) if prefix else node.name == name
            if matches and (role is None or node.getRole() == role):
                return node
        time.sleep(0.2)
    sys.exit(f"no accessible {name!r}")


def text_of(node):
    return node.name


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return False


def main():
    application = find_application(int(os.environ["LUMETRA_PID"]))
    what = sys.argv[1]
    # The labels have no name of their own: their name is their text.
    progress = named(application, "Arquivos lidos", pyatspi.ROLE_LABEL, prefix=True)
    if what == "wait-done":
        if not wait_for(lambda: "concluído" in text_of(progress), 120):
            sys.exit(f"the check did not end: {text_of(progress)!r}")
    elif what == "rows":
        table = named(application, "Rejeições", pyatspi.ROLE_TABLE).queryTable()
        for row in range(table.nRows):
            print("\t".join(table.getAccessibleAt(row, column).name
                            for column in range(table.nColumns)))
    elif what == "counts":
        print(text_of(named(application, "Notas verificadas", pyatspi.ROLE_LABEL, prefix=True)))
    elif what == "cancel-answer":
        button = named(application, "Cancelar", pyatspi.ROLE_PUSH_BUTTON)
        sensitive = lambda: button.getState().contains(pyatspi.STATE_SENSITIVE)
        if not wait_for(lambda: sensitive() and "Arquivos lidos: 0" not in text_of(progress), 60):
            sys.exit("the check never ran with rows read")
        start = time.monotonic()
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        if not wait_for(lambda: not sensitive() and "incompleto" in text_of(progress), 5):
            sys.exit(f"no answer to Cancelar: {text_of(progress)!r}")
        print(round((time.monotonic() - start) * 1000))
    else:
        sys.exit(f"unknown request {what!r}")


main()
