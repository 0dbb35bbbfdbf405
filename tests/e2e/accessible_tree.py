"""Prints the accessibility tree of one running application, as the desktop's screen
readers see it: one "depth<TAB>role<TAB>name" line per object, in tree order.

usage: accessible_tree.py APPLICATION-NAME
       accessible_tree.py --wait-for-registry   # returns once the registry answers
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Deep enough for the main window's menus, child windows and message boxes.
MAX_DEPTH = 8
# Every object costs a few calls over the bus, slow on a busy machine; the tests need
# none of what these hold (web pages, toolbar buttons, the stamp, list entries).
NOT_ENTERED = {"document web", "tool bar", "status bar", "combo box", "scroll bar", "text"}


def walk(node, depth):
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return  # the object went away while we looked
    print(f"{depth}\t{role}\t{name}")
    if depth < MAX_DEPTH and role not in NOT_ENTERED:
        for index in range(count):
            child = node.get_child_at_index(index)
            if child is not None:
                walk(child, depth + 1)


def main():
    desktop = Atspi.get_desktop(0)
    if sys.argv[1] == "--wait-for-registry":
        # The first call starts the registry on the accessibility bus; an application
        # that starts before it answers is never listed.
        desktop.get_child_count()
        return 0
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_name() == sys.argv[1]:
            walk(application, 0)
            return 0
    print(f"no application named {sys.argv[1]} on the accessibility bus", file=sys.stderr)
    return 1


sys.exit(main())
