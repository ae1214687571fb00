#!/usr/bin/python3
# Drives a GTK file chooser through the desktop's accessibility interface (AT-SPI), as an assistive
# tool would: finds the dialog by its title, then either activates the file's row or presses a button.
#   pick_in_chooser.py TITLE FILE-NAME      choose the file
#   pick_in_chooser.py TITLE --cancel       press Cancel
import sys
import time

import pyatspi

title, what = sys.argv[1], sys.argv[2]


def find(node, wanted, depth=0):
    if node is None or depth > 60:
        return None
    try:
        if wanted(node):
            return node
        for i in range(node.childCount):
            hit = find(node.getChildAtIndex(i), wanted, depth + 1)
            if hit is not None:
                return hit
    except Exception:  # a node that went away while we looked
        return None
    return None


def act(node, names):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in names:
            return action.doAction(i)
    return False


deadline = time.time() + 40
while time.time() < deadline:
    dialog = find(pyatspi.Registry.getDesktop(0),
                  lambda a: a.name == title and a.getRoleName() in ("dialog", "file chooser", "frame"))
    if dialog is not None:
        if what == "--cancel":
            button = find(dialog, lambda a: a.getRoleName() == "push button" and a.name.replace("_", "") == "Cancel")
            if button is not None and act(button, ("click", "press")):
                print("pressed Cancel")
                sys.exit(0)
        else:
            cell = find(dialog, lambda a: a.getRoleName() == "table cell" and a.name == what)
            if cell is not None and act(cell, ("activate",)):
                print("activated", what)
                sys.exit(0)
    time.sleep(0.2)
print("no chooser titled", title, "with", what, file=sys.stderr)
sys.exit(1)
