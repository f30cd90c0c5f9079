#!/usr/bin/env python3
"""Runs moc on a test's file, for the `#include "tst_<name>.moc"` at its end.

A test's classes need none of its headers for moc to read them, and moc given the include path
reads every header the file includes (about two seconds a file; the folders' tests took more of a
cold build in moc than in compiling their groups). moc first reads the file alone; where it finds
no class that way (a construct it reads only with the headers), it reads it again with the
target's include path and definitions.

usage: test_moc.py <moc> <source> <output> <-I and -D options>...
"""
import os
import subprocess
import sys


def has_class(path):
    return os.path.exists(path) and b"qt_static_metacall" in open(path, "rb").read()


def main():
    moc, source, output, options = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    os.makedirs(os.path.dirname(output), exist_ok=True)
    subprocess.run([moc, "-nn", source, "-o", output], check=True)
    if not has_class(output):
        subprocess.run([moc, *[o for o in options if len(o) > 2], source, "-o", output], check=True)
    if not has_class(output):
        print(f"moc found no Q_OBJECT class in {source}, which includes its .moc", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
