#!/usr/bin/env python3
"""Fails when a source file under SRC_FOLDER is longer than 500 lines, a class or struct
holds more than 25 data members, or a function runs over 80 lines with no comment on the
line above it to say why, outside the allow-lists below.

Files of a few hundred lines and classes and functions with one job stay easy to read and to
change; one past these sizes is to be split, not grown. The sizes are read from the source:
the non-static member variables of each class and struct, nested ones on their own, and the
lines of each function from its first line to its closing brace.

    check-sizes.py SRC_FOLDER
"""
import pathlib
import re
import sys

MAX_LINES = 500
MAX_MEMBERS = 25
MAX_FUNCTION_LINES = 80

# Files allowed past MAX_LINES, by path under the source folder, with the reason.
LONG_FILES = {
}

# Functions allowed past MAX_FUNCTION_LINES with no comment above them, by path and first
# line of their name, with the reason.
LONG_FUNCTIONS = {
    ("platform/DocumentLayout.cpp", "DocumentLayout::documentChanged"):
    "the layout's one answer to an edit: what it drops, keeps and estimates again, in order",
}

# Classes allowed past MAX_MEMBERS, by name, with the reason.
LARGE_CLASSES = {
    # A plain record of the paragraph words in force, compared and hashed from one list of
    # its fields (rtf/StateFields.h): it holds one field for each paragraph property the
    # format has, and the reader copies it whole with each group.
    "ParaState": "the paragraph properties in force while reading",
}

COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
LITERAL = re.compile(r'R"(?P<d>[^(\s]*)\(.*?\)(?P=d)"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
PREPROCESSOR = re.compile(r"^\s*#.*?(?<!\\)$", re.M | re.S)
MACRO = re.compile(r"\bQ_[A-Z_]+\b(\s*\([^()]*\))?")
ACCESS = re.compile(r"\b(public|protected|private)(\s+Q_SLOTS|\s+slots)?\s*:(?!:)|\bQ_SIGNALS\s*:|\bsignals\s*:")
TYPE_START = re.compile(r"^\s*(template\s*<.*>\s*)?(class|struct|union)\s+(\w+)[^;{]*$", re.S)
NOT_MEMBERS = re.compile(r"^\s*(using|typedef|friend|static|enum|template|class|struct|union|namespace)\b")


def blank(match):
    """The match as spaces, its line breaks kept, so that offsets keep their line numbers."""
    return re.sub(r"[^\n]", " ", match.group(0))


def clean(text):
    text = LITERAL.sub(lambda m: '""' + blank(m)[2:], text)
    text = COMMENT.sub(blank, text)
    text = PREPROCESSOR.sub(blank, text)
    text = MACRO.sub(blank, text)
    return ACCESS.sub(lambda m: ";" + blank(m)[1:], text)


def strip_angles(text):
    """The text without template arguments, so their parentheses and commas count for nothing."""
    out, depth = [], 0
    for c in text:
        if c == "<":
            depth += 1
        elif c == ">" and depth > 0:
            depth -= 1
        elif depth == 0:
            out.append(c)
    return "".join(out)


def top_level_commas(text):
    depth = 0
    count = 0
    for c in text:
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            count += 1
    return count


def members_of(statement):
    """The data members a statement of a class body declares: 0 for anything else."""
    statement = statement.strip()
    if not statement or NOT_MEMBERS.match(statement) or "operator" in statement:
        return 0
    plain = strip_angles(statement)
    head = re.split(r"[={]", plain, 1)[0]
    if "(" in head:
        return 0  # a function, or a constructor call as initializer of no member
    return 1 + top_level_commas(re.sub(r"=[^,]*", "", plain))


def classes(text, found):
    """Adds (name, members) for every class and struct in `text`, a cleaned file or body."""
    i = 0
    start = 0
    while i < len(text):
        c = text[i]
        if c == ";":
            start = i + 1
        elif c == "{":
            head = text[start:i]
            end = matching(text, i)
            match = TYPE_START.match(head)
            if match:
                found.append((match.group(3), count_members(text[i + 1:end], found)))
            elif re.match(r'^\s*(namespace\b|extern\s+"")', head):
                classes(text[i + 1:end], found)
            i = end
            start = end + 1
        i += 1


def matching(text, open_at):
    depth = 0
    for j in range(open_at, len(text)):
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
            if depth == 0:
                return j
    return len(text) - 1


def count_members(body, found):
    count = 0
    i = 0
    start = 0
    while i < len(body):
        c = body[i]
        if c == ";":
            count += members_of(body[start:i])
            start = i + 1
        elif c == "{":
            head = body[start:i]
            end = matching(body, i)
            if TYPE_START.match(head):
                inner = []
                classes(head + body[i:end + 1], inner)
                found.extend(inner)
                # a nested type's declarators after its body: "struct X {...} m_x;"
                semicolon = body.find(";", end)
                tail = body[end + 1:semicolon] if semicolon >= 0 else ""
                if tail.strip():
                    count += 1 + top_level_commas(tail)
                i = semicolon if semicolon >= 0 else len(body)
                start = i + 1
            elif "(" in strip_angles(re.split(r"=", head, 1)[0]) and "=" not in head.split("(")[0]:
                # a function's body: the statement ends with it
                i = end
                start = end + 1
            else:
                i = end  # an initializer: the statement goes on to its semicolon
        i += 1
    return count


FUNCTION_HEAD = re.compile(r"\)\s*(const\b|noexcept\b|override\b|final\b|->[^{]*|\s)*$", re.S)


def functions(text, offset, found):
    """Adds (start, end) offsets for every function body in `text`, at namespace or class level."""
    i = 0
    start = 0
    while i < len(text):
        c = text[i]
        if c in ";}":
            start = i + 1
        elif c == "{":
            head = text[start:i]
            end = matching(text, i)
            if TYPE_START.match(head) or re.match(r'^\s*(enum\b|namespace\b|extern\s+"")', head):
                functions(text[i + 1:end], offset + i + 1, found)
            elif FUNCTION_HEAD.search(head) or re.search(r"\)\s*:", head):
                following = text[end + 1:end + 40].lstrip()
                if following[:1] in (",", "{"):
                    i = end  # a member's braced initializer: the constructor's body comes after
                    i += 1
                    continue
                first = start + len(head) - len(head.lstrip())
                found.append((offset + first, offset + end))
            i = end
            start = end + 1
        i += 1


def long_functions(relative, raw, text):
    """Problems for the functions of a file, `text` cleaned from `raw`, that run too long."""
    problems = []
    raw_lines = raw.split("\n")
    spans = []
    functions(text, 0, spans)
    for first, last in spans:
        line = text.count("\n", 0, first)
        length = text.count("\n", first, last) + 1
        if length <= MAX_FUNCTION_LINES:
            continue
        if line > 0 and raw_lines[line - 1].strip().startswith("//"):
            continue  # it says why it is long
        name = re.search(r"[\w:~]+(?=\s*\()", text[first:last])
        name = name.group(0) if name else "?"
        if (relative, name) in LONG_FUNCTIONS:
            continue
        problems.append(f"{relative}:{line + 1}: {name} runs {length} lines, more than "
                        f"{MAX_FUNCTION_LINES}, with no comment to say why")
    return problems


def main(root):
    root = pathlib.Path(root)
    problems = []
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        relative = source.relative_to(root).as_posix()
        text = source.read_text(encoding="utf-8")
        lines = text.count("\n")
        if lines > MAX_LINES and relative not in LONG_FILES:
            problems.append(f"{relative}: {lines} lines, more than {MAX_LINES}")
        cleaned = clean(text)
        found = []
        classes(cleaned, found)
        for name, members in found:
            if members > MAX_MEMBERS and name not in LARGE_CLASSES:
                problems.append(f"{relative}: class {name} has {members} data members, more than {MAX_MEMBERS}")
        problems.extend(long_functions(relative, text, cleaned))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
