"""Fills in and accepts the program's print dialog through the accessibility interface,
as an assistive tool would: the output file, "Pages from ... to", Reverse, then Print.

usage: print_dialog.py APPLICATION-NAME OUTPUT-PDF [--from N --to M] [--reverse] [--dump]
"""
import argparse
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def nodes(node, depth=0):
    try:
        yield depth, node
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            if child is not None:
                yield from nodes(child, depth + 1)
    except gi.repository.GLib.Error:
        return


def application(name):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        candidate = desktop.get_child_at_index(index)
        if candidate is not None and candidate.get_name() == name:
            return candidate
    sys.exit(f"no application named {name} on the accessibility bus")


def print_dialog(app):
    for _, node in nodes(app):
        if node.get_role_name() == "dialog" and node.get_name() == "Print":
            return node
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("application")
    parser.add_argument("output")
    parser.add_argument("--from", dest="first", type=int)
    parser.add_argument("--to", dest="last", type=int)
    parser.add_argument("--reverse", action="store_true")
    parser.add_argument("--dump", action="store_true")
    arguments = parser.parse_args()
    dialog = None
    for _ in range(100):
        dialog = print_dialog(application(arguments.application))
        if dialog is not None:
            break
        time.sleep(0.2)
    if dialog is None:
        sys.exit("no print dialog")
    if arguments.dump:
        for depth, node in nodes(dialog):
            print("  " * depth, node.get_role_name(), repr(node.get_name()), node.get_interfaces())
        return 0

    def find(role, name, nth=0):
        found = [node for _, node in nodes(dialog) if node.get_role_name() == role and node.get_name() == name]
        if len(found) <= nth:
            sys.exit(f"the print dialog has no {role} named {name!r}")
        return found[nth]

    def press(node):
        # A button's first action is its click, as the mouse gives it.
        Atspi.Action.do_action(node, 0)

    def checked(node):
        return node.get_state_set().contains(Atspi.StateType.CHECKED)

    # The choices beyond the printer are behind "Options >>", as for a user.
    options = [node for _, node in nodes(dialog) if node.get_role_name() == "push button"
               and node.get_name() == "Options >>"]
    if options:
        press(options[0])
        time.sleep(0.5)
    output = find("text", "Output file:")
    Atspi.EditableText.set_text_contents(output, arguments.output)
    if arguments.first is not None:
        press(find("radio button", "Pages from"))
        Atspi.Value.set_current_value(find("spin button", "Print range", 1), float(arguments.last))
        Atspi.Value.set_current_value(find("spin button", "Print range", 0), float(arguments.first))
        Atspi.Value.set_current_value(find("spin button", "Print range", 1), float(arguments.last))
    reverse = find("check box", "Reverse")
    if checked(reverse) != arguments.reverse:
        press(reverse)
    time.sleep(0.3)
    # What the dialog shows now, read back: the test fails here, not on paper, when a
    # choice did not take.
    if Atspi.Text.get_text(output, 0, -1) != arguments.output:
        sys.exit("the output file did not take")
    if arguments.first is not None:
        values = [Atspi.Value.get_current_value(find("spin button", "Print range", i)) for i in (0, 1)]
        if values != [arguments.first, arguments.last] or not checked(find("radio button", "Pages from")):
            sys.exit(f"the page range did not take: {values}")
    if checked(reverse) != arguments.reverse:
        sys.exit("Reverse did not take")
    press(find("push button", "Print"))
    return 0


sys.exit(main())
