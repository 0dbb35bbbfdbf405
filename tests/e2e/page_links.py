"""Prints what the pages of one running application show, as a screen reader reads them:
a "page<TAB>title<TAB>x<TAB>y" line for every web document (the screen position of its
top left corner), then a "link<TAB>name<TAB>x<TAB>y" line for
each of its links, with the screen position of the link's middle, for a click.

usage: page_links.py APPLICATION-NAME
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# A folder listing holds its links a few levels down (table, row, cell).
MAX_DEPTH = 30


def walk(node, depth, in_page):
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return
    if role == "document web":
        try:
            box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
            print(f"page\t{name}\t{box.x}\t{box.y}")
        except gi.repository.GLib.Error:
            print(f"page\t{name}")
        in_page = True
    elif in_page and role == "link":
        try:
            box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
            print(f"link\t{name}\t{box.x + box.width // 2}\t{box.y + box.height // 2}")
        except gi.repository.GLib.Error:
            pass
        return
    if depth < MAX_DEPTH:
        for index in range(count):
            child = node.get_child_at_index(index)
            if child is not None:
                walk(child, depth + 1, in_page)


def main():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_name() == sys.argv[1]:
            walk(application, 0, False)
            return 0
    print(f"no application named {sys.argv[1]} on the accessibility bus", file=sys.stderr)
    return 1


sys.exit(main())
