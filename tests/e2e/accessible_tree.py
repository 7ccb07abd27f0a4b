#!/usr/bin/python3
# Reads the running program's accessible tree over AT-SPI, as a screen reader does, and prints
# what the end-to-end test compares. Uses Debian's python3-pyatspi (GObject introspection of
# libatspi), so it runs with the system's Python, not a virtual environment's.
#
#   accessible_tree.py controls   one line per named control: role, a tab, name
#   accessible_tree.py result     the accessible text of the control named "Descrição da CFOP"
#   accessible_tree.py items N    the names of the tree's first N items, one a line
#
# The program is found by its process id (LUMETRA_PID); waits up to ten seconds for it to
# appear on the accessibility bus.
import os
import sys

import atspi_reader
import pyatspi


def find_application(pid):
    return atspi_reader.find_application(pid, 10)


def walk(node):
    return atspi_reader.walk(node, (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE))


def named(application, name, role):
    for node in walk(application):
        if node.name == name and node.getRole() == role:
            return node
    sys.exit(f"no accessible {name!r} with the role {role}")


def main():
    application = find_application(int(os.environ["LUMETRA_PID"]))
    what = sys.argv[1]
    if what == "controls":
        for node in walk(application):
            if node.name and node.getRole() != pyatspi.ROLE_APPLICATION:
                print(f"{node.getRoleName()}\t{node.name}")
    elif what == "result":
        text = named(application, "Descrição da CFOP", pyatspi.ROLE_TEXT).queryText()
        print(text.getText(0, text.characterCount))
    elif what == "items":
        tree = named(application, "Arvore Dos CFOP's", pyatspi.ROLE_TREE)
        wanted = int(sys.argv[2])
        names = []
        for index in range(tree.childCount):
            child = tree.getChildAtIndex(index)
            if child is not None and child.getRole() in (pyatspi.ROLE_TREE_ITEM,
                                                         pyatspi.ROLE_TABLE_CELL):
                names.append(child.name)
            if len(names) == wanted:
                break
        print("\n".join(names))
    else:
        sys.exit(f"unknown request {what!r}")


main()
