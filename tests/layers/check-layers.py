#!/usr/bin/env python3
"""Fails when a library under src/ includes a header of, or links, a library it may not use.

Each folder of src/ is one library (quillstow_<folder>, "/" as "_"); a library may include
its own headers and those of the libraries below it (the table here, as
docs/ARCHITECTURE.md draws it), never those of one above or beside it, and it links only
those. A folder the table does not know fails too, so that a new library takes its place
in the table.

    check-layers.py SRC_FOLDER [--links FILE]

FILE holds one "quillstow_x: libraries..." line for each library, as the build links it.
"""
import argparse
import pathlib
import re
import sys

# Each library with the libraries it stands directly on.
LAYERS = {
    "units": [],
    "rtf": ["units"],
    "platform/core": ["units"],
    "platform": ["platform/core", "rtf"],
    "platform/web": ["platform"],
    "stamp": ["platform/core"],
    "documents": ["platform"],
    "browser": ["platform"],
    "app": ["documents", "browser", "stamp", "platform"],
    "main": ["app", "platform/web"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def below(library, seen=None):
    seen = set() if seen is None else seen
    for lower in LAYERS[library]:
        if lower not in seen:
            seen.add(lower)
            below(lower, seen)
    return seen


def library_of(path):
    """The library a header path ("platform/core/ScreenTwips.h") or folder belongs to."""
    parts = pathlib.PurePosixPath(path).parts
    for length in range(len(parts), 0, -1):
        name = "/".join(parts[:length])
        if name in LAYERS:
            return name
    return None


def folder_of_target(target):
    """The library folder of a target name ("quillstow_platform_core" -> "platform/core")."""
    for name in LAYERS:
        if target == "quillstow_" + name.replace("/", "_"):
            return name
    return None


def link_problems(links):
    problems = []
    for line in pathlib.Path(links).read_text(encoding="utf-8").splitlines():
        if not line.strip():
            continue
        target, _, linked = line.partition(":")
        target = target.strip()
        owner = folder_of_target(target)
        if owner is None:
            problems.append(f"{target} is no library of the table")
            continue
        allowed = below(owner)
        for dependency in linked.split():
            if not dependency.startswith("quillstow_"):
                continue  # Qt and system libraries
            used = folder_of_target(dependency)
            if used is None or used not in allowed:
                problems.append(f"{target} links {dependency}, but {owner} may not use {used or dependency}")
    return problems


def main(root, links=None):
    root = pathlib.Path(root)
    problems = []
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        relative = source.relative_to(root).as_posix()
        owner = library_of(pathlib.PurePosixPath(relative).parent.as_posix())
        if owner is None:
            problems.append(f"{relative}: its folder is no library of the table")
            continue
        allowed = below(owner) | {owner}
        for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or match.group(1).endswith(".moc"):
                continue
            used = library_of(match.group(1))
            if used is None:
                problems.append(f"{relative}:{number}: includes {match.group(1)}, which is no library's header")
            elif used not in allowed:
                problems.append(f"{relative}:{number}: includes {match.group(1)}, but {owner} may not use {used}")
    if links:
        problems += link_problems(links)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    arguments = argparse.ArgumentParser()
    arguments.add_argument("src")
    arguments.add_argument("--links")
    options = arguments.parse_args()
    sys.exit(main(options.src, options.links))
