#!/usr/bin/env python3
"""Puts the C++ that qmlcachegen writes for a QML file into one order.

qmlcachegen declares the variables of each compiled function in the order of a hash keyed on
type addresses, which move with every run: the same QML gave a differently ordered file each
time, so its object never came from the compiler cache (in a new clone, nor after a change to
the module's types). The declarations that open each function are independent of one another,
and sorting them makes equal input give equal output. Nothing else is changed.

Usage: stable-qmlcache.py <generated .cpp>...
"""

import re
import sys

# The line that ends the prologue of every compiled function; its declarations follow it.
PROLOGUE_END = "Q_UNUSED(argumentsPtr)"
# "<type> r<register>_<n>;", "<type> *r1_0 = nullptr;", "<type> &r5_0 = *static_cast<...>(...);"
DECLARATION = re.compile(r"^[^\s/].*[ *&]r\d+_\d+( = .*)?;$")


def stabilise(text):
    lines = text.split("\n")
    out = []
    i = 0
    while i < len(lines):
        out.append(lines[i])
        i += 1
        if lines[i - 1] != PROLOGUE_END:
            continue
        start = i
        while i < len(lines) and DECLARATION.match(lines[i]):
            i += 1
        out.extend(sorted(lines[start:i]))
    return "\n".join(out)


def main(paths):
    for path in paths:
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        stable = stabilise(text)
        if stable != text:
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(stable)


if __name__ == "__main__":
    main(sys.argv[1:])
