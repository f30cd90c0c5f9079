#!/usr/bin/env python3
"""The tree was configured to compile each of our sources on its own. A library's files are
compiled several at a time as one in the normal build (a unity build), where a file can lean on a
header an earlier file of its chunk included; the sanitizer pass builds with
-DCMAKE_UNITY_BUILD=OFF, so its build fails on such a file. This fails when that tree holds a
unity chunk, or leaves one of our sources out, so the pass can't quietly stop showing it.

usage: check_alone.py <build folder> <source folder>
"""
import json
import os
import shlex
import sys


def output(entry):
    """The object the entry's command writes."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    return args[args.index("-o") + 1] if "-o" in args else ""


def main():
    build, sources = sys.argv[1], os.path.realpath(sys.argv[2])
    entries = json.load(open(os.path.join(build, "compile_commands.json")))
    chunks = sorted(e["file"] for e in entries if "/Unity/" in e["file"])
    if chunks:
        print(f"{len(chunks)} files of this tree are unity chunks ({chunks[0]} …), so no file here is "
              "compiled alone: configure it afresh with -DCMAKE_UNITY_BUILD=OFF (rm -rf the folder; "
              "scripts/test --sanitize does)")
        return 1
    # Built, not only listed: the pass builds what its tests run, which must hold every source.
    compiled = {os.path.realpath(e["file"]) for e in entries if os.path.exists(os.path.join(e["directory"], output(e)))}
    ours = set()
    for folder, _, files in os.walk(sources):
        ours.update(os.path.join(folder, f) for f in files if f.endswith((".cpp", ".c")))
    missing = sorted(ours - compiled)
    if missing:
        print("not built in this tree, so not shown to compile on its own:\n  " + "\n  ".join(missing))
        return 1
    print(f"each of the {len(ours)} sources is compiled on its own in this tree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
