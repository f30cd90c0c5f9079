#!/usr/bin/env python3
"""A library's files are compiled several at a time as one file (a unity build), so a name that two
files of one library define in their anonymous namespaces either fails that build or, worse, is
an overload that quietly wins. Fails on each name that two files of one library define there
(but an alias that names the same type in each).

The sources are clang-formatted: a definition at namespace scope starts at column 0, and an
anonymous namespace runs from `namespace {` to its closing `} // namespace` at column 0.

usage: check_anonymous_names.py <src folder>
"""
import os
import re
import sys

DEFINED = [
    re.compile(r"^(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)\b(?!.*;\s*$)"),
    re.compile(r"^using\s+(\w+)\s*="),
    # a function: `Type name(` (possibly templated, static, inline, constexpr)
    re.compile(r"^(?!return\b|using\b|typedef\b|template\b|namespace\b)[\w:<>,*&\s]+?[\s*&]([A-Za-z_]\w*)\s*\("),
    # a variable: `const Type name =` / `constexpr auto name{`
    re.compile(r"^(?!return\b|using\b|typedef\b|namespace\b)[\w:<>,*&\s]+?[\s*&]([A-Za-z_]\w*)\s*(?:=|\{|\[)"),
]


STRIPPED = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|//.*$')


def names_in(path):
    """Each name defined at the top of the file's anonymous namespaces, with what an alias of
    that name stands for (None for anything else)."""
    names = {}
    depth = 0  # braces open inside the anonymous namespace
    inside = False
    raw = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if raw:  # a raw string literal's lines hold no code
                raw = ')"' not in line
                continue
            if 'R"(' in line and ')"' not in line.split('R"(', 1)[1]:
                raw = True
            code = STRIPPED.sub("", line.split('R"(', 1)[0])
            if not inside:
                if re.match(r"^namespace\s*\{", line):
                    inside, depth = True, 0
                continue
            at_scope = depth == 0
            depth += code.count("{") - code.count("}")
            if depth < 0:
                inside = False
                continue
            if not at_scope or line[:1].isspace() or not line.strip():
                continue
            if line.startswith(("//", "#", "}", "{", "template")):
                continue
            for pattern in DEFINED:
                m = pattern.match(line)
                if m:
                    alias = re.match(r"^using\s+\w+\s*=\s*(.*);", line)
                    # An alias names one type however it is qualified.
                    names[m.group(1)] = re.sub(r"\w+::", "", alias.group(1)) if alias else None
                    break
    return names


def library_of(root, path):
    # A folder with its own CMakeLists.txt is a library of its own; each engine's folder is a
    # module of its own.
    folder = os.path.dirname(path)
    if os.sep + "Engines" + os.sep in path:
        return os.path.relpath(folder, root)
    while folder != root and not os.path.exists(os.path.join(folder, "CMakeLists.txt")):
        folder = os.path.dirname(folder)
    return os.path.relpath(folder, root)


def main():
    root = os.path.abspath(sys.argv[1])
    by_library = {}
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(".cpp"):
                path = os.path.join(folder, name)
                library = library_of(root, path)
                for defined, alias in names_in(path).items():
                    by_library.setdefault(library, {}).setdefault(defined, []).append((os.path.relpath(path, root), alias))
    clashes = []
    for library, names in sorted(by_library.items()):
        for name, defined in sorted(names.items()):
            files = [f for f, _ in defined]
            aliases = {a for _, a in defined}
            # The same alias for the same type in two files means one thing: that is no clash.
            if len(files) > 1 and not (len(aliases) == 1 and None not in aliases):
                clashes.append(f"{library}: '{name}' is defined in the anonymous namespaces of {', '.join(sorted(files))}")
    for clash in clashes:
        print(clash)
    if clashes:
        print(f"{len(clashes)} names defined twice in one library's anonymous namespaces: give each its own name")
        return 1
    print("no name is defined twice in one library's anonymous namespaces")
    return 0


if __name__ == "__main__":
    sys.exit(main())
