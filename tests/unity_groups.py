#!/usr/bin/env python3
"""Puts a test folder's files into groups compiled as one (a unity build).

Most of a test file's compile is parsing the same Qt headers, so a folder's tests are compiled a
few at a time as one. Two files that define one name in their anonymous namespaces (each its own
`writeFile`, say) can't share a group: their definitions would clash, or quietly overload each
other. Nor can two files with different `using namespace` lines: one file's line would reach the
files after it, and the names it brings could clash with theirs. A file that includes X11's or
GLib's headers (directly or through a header of ours) is grouped only with others that do: their
macros (None, Bool, signals…) would reach the files after it. Each file joins the first group, in
the files' order, that has room, is of its kind, and defines none of its names.

usage: unity_groups.py <size> <file>...            prints one group number per file
       unity_groups.py --check <file>=<group>...   fails on two files of one group that define
                                                   one name (a file changed since CMake grouped
                                                   them); CMake, run again, regroups them
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "Build"))
from check_anonymous_names import names_in  # noqa: E402


def clashes(first, second):
    """The names two files define differently (one alias, written alike, is the same thing)."""
    (names, aliases), (other, other_aliases) = first, second
    return sorted(n for n in names.keys() & other.keys() if n not in aliases or aliases[n] != other_aliases.get(n))


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLASHING = re.compile(r'^#include (<(X11/|xcb/|glib|gio/)|"Platform/X11/X11PointerMonitor.h")', re.M)
QUOTED = re.compile(r'^#include "([^"]+)"', re.M)


def text_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def includes_clashing(path, seen=None):
    """Whether the file includes X11's or GLib's headers, itself or through our own headers."""
    seen = set() if seen is None else seen
    if path in seen:
        return False
    seen.add(path)
    text = text_of(path)
    if CLASHING.search(text):
        return True
    for name in QUOTED.findall(text):
        for folder in (os.path.dirname(path), os.path.join(ROOT, "tests"), os.path.join(ROOT, "src")):
            header = os.path.join(folder, name)
            if os.path.isfile(header):
                if includes_clashing(header, seen):
                    return True
                break
    return False


def kind_of(path):
    """Files of one kind may share a group: the same `using namespace` lines, and X11's macros in
    both or neither."""
    text = text_of(path)
    return (frozenset(re.findall(r"^using namespace ([\w:]+);", text, re.M)), includes_clashing(path))


def aliases_of(path):
    """The names a file's `using` lines at the left margin bring, with what each stands for:
    `using Kind = NotchTab::Kind;` and `using FrontApplication::Desktop;` alike."""
    text = text_of(path)
    aliases = dict(re.findall(r"^using (\w+) = (.+);", text, re.M))
    for qualified in re.findall(r"^using ((?:\w+::)+\w+);", text, re.M):
        aliases[qualified.rsplit("::", 1)[1]] = qualified
    return aliases


STATIC = re.compile(r"^static\s+(?:[\w:<>,*&]+\s+)*?[*&]?(\w+)\s*(?:\(|=|\{|\[)", re.M)
# Q_IMPORT_QML_PLUGIN(X) defines a class and a variable named after X at namespace scope.
PLUGIN = re.compile(r"^Q_IMPORT_QML_PLUGIN\((\w+)\)", re.M)


def defined(path):
    """The names a file defines for itself: in its anonymous namespaces, as `static` at the left
    margin, by a plugin's import, or by its `using` lines."""
    aliases = aliases_of(path)
    statics = STATIC.findall(text_of(path)) + ["Q_IMPORT_QML_PLUGIN " + p for p in PLUGIN.findall(text_of(path))]
    return {**names_in(path), **dict.fromkeys(statics), **dict.fromkeys(aliases)}, aliases


def group(size, files):
    groups = []  # each: (the files' kind, [each file's names and aliases])
    placed = []
    for path in files:
        names, used = defined(path), kind_of(path)
        for index, (group_used, members) in enumerate(groups):
            if group_used == used and len(members) < size and not any(clashes(names, m) for m in members):
                members.append(names)
                placed.append(index)
                break
        else:
            groups.append((used, [names]))
            placed.append(len(groups) - 1)
    return placed


def check(assignments):
    by_group = {}
    for entry in assignments:
        path, number = entry.rsplit("=", 1)
        by_group.setdefault(number, []).append((path, defined(path), kind_of(path)))
    found = []
    for members in by_group.values():
        for i, (path, names, used) in enumerate(members):
            for other, other_names, other_used in members[i + 1:]:
                if used != other_used:
                    found.append(f"{os.path.basename(path)} and {os.path.basename(other)}, compiled as one, differ in "
                                 f"their 'using namespace' lines or X11's headers: run cmake again to regroup them")
                for name in clashes(names, other_names):
                    found.append(f"{os.path.basename(path)} and {os.path.basename(other)}, compiled as one, "
                                 f"both define '{name}' for themselves (in an anonymous namespace, as static or by a using "
                                 f"line): run cmake again to regroup them")
    for line in found:
        print(line)
    return 1 if found else 0


def main():
    if sys.argv[1] == "--check":
        return check(sys.argv[2:])
    for number in group(int(sys.argv[1]), sys.argv[2:]):
        print(number)
    return 0


if __name__ == "__main__":
    sys.exit(main())
