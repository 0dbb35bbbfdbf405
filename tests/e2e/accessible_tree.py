"""Prints the accessibility tree of one running application, as the desktop's screen
readers see it: one "depth<TAB>role<TAB>name" line per object, in tree order.

usage: accessible_tree.py APPLICATION-NAME
       accessible_tree.py --texts APPLICATION-NAME   # a fourth column: the text an
                                                     # editable object holds
       accessible_tree.py --showing APPLICATION-NAME # only what is shown: no hidden
                                                     # object, nor what it holds
       accessible_tree.py --checked APPLICATION-NAME   # a fourth column, "checked", on
                                                       # objects that show a check mark
       accessible_tree.py --where NAME APPLICATION-NAME   # "x y width height" on the
                                                          # screen of the first object named NAME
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


def text_of(node):
    """The text of an editable object, line breaks as \\n, or None."""
    if not node.get_state_set().contains(Atspi.StateType.EDITABLE):
        return None
    if "Text" not in node.get_interfaces():
        return None
    content = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    return content.replace("\\", "\\\\").replace("\n", "\\n")


def walk(node, depth, texts, checked=False, showing=False):
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
        count = node.get_child_count()
        content = text_of(node) if texts else None
        if checked and node.get_state_set().contains(Atspi.StateType.CHECKED):
            content = "checked"
        # Qt leaves child windows (frames) without the state; what they hold has it.
        if showing and role != "frame" and depth > 0 and not node.get_state_set().contains(Atspi.StateType.VISIBLE):
            return
    except gi.repository.GLib.Error:
        return  # the object went away while we looked
    if content is None:
        print(f"{depth}\t{role}\t{name}")
    else:
        print(f"{depth}\t{role}\t{name}\t{content}")
    # With texts asked for, a combo box is entered for the field it edits in, and a tool
    # bar for the fields on it.
    entered = role not in NOT_ENTERED or (texts and role in ("combo box", "tool bar"))
    if depth < MAX_DEPTH and entered:
        for index in range(count):
            child = node.get_child_at_index(index)
            if child is not None and not (texts and role == "combo box" and child.get_role_name() == "list"):
                walk(child, depth + 1, texts, checked, showing)


def find(node, name, depth=0):
    """The first object named `name` in tree order, or None."""
    try:
        if node.get_name() == name:
            return node
        role = node.get_role_name()
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return None
    if depth >= MAX_DEPTH or role in NOT_ENTERED - {"tool bar"}:
        return None
    for index in range(count):
        child = node.get_child_at_index(index)
        found = find(child, name, depth + 1) if child is not None else None
        if found is not None:
            return found
    return None


def main():
    desktop = Atspi.get_desktop(0)
    arguments = sys.argv[1:]
    texts = arguments[0] == "--texts"
    checked = arguments[0] == "--checked"
    showing = arguments[0] == "--showing"
    if texts or checked or showing:
        arguments = arguments[1:]
    where = None
    if arguments[0] == "--where":
        where, arguments = arguments[1], arguments[2:]
    if arguments[0] == "--wait-for-registry":
        # The first call starts the registry on the accessibility bus; an application
        # that starts before it answers is never listed.
        desktop.get_child_count()
        return 0
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_name() == arguments[0]:
            if where is None:
                walk(application, 0, texts, checked, showing)
                return 0
            found = find(application, where)
            if found is None:
                print(f"nothing named {where}", file=sys.stderr)
                return 1
            box = Atspi.Component.get_extents(found, Atspi.CoordType.SCREEN)
            print(box.x, box.y, box.width, box.height)
            return 0
    print(f"no application named {arguments[0]} on the accessibility bus", file=sys.stderr)
    return 1


sys.exit(main())
