#!/usr/bin/env python3
"""Each of our sources compiles on its own. A library's files are built several at a time as one
(a unity build), where a file can lean on a header an earlier file of its chunk included; built
alone (-DCMAKE_UNITY_BUILD=OFF, or by the next contributor who moves it) it would then fail.
Each file of a chunk is checked with its chunk's own command and -fsyntax-only; the first file of
each chunk is left out, as the chunk itself compiles it with nothing before it.

usage: check_standalone.py <build folder> [jobs] [library target...]
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

INCLUDED = re.compile(r'^#include "([^"]+\.(?:cpp|c))"', re.M)


def alone(entry):
    """The entry's command, without its output and ccache, to check one file with."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    kept, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg in ("-o", "-c"):
            skip = True
        elif arg != entry["file"] and not arg.startswith(("-MD", "-MF", "-MT", "-MQ")):
            kept.append(arg)
    return kept


def checks(build, targets=()):
    seen = set()
    # What Qt's generators wrote into the build folder (compiled QML, type registrations) isn't
    # ours to keep standalone, and is the costliest half to check.
    generated = os.path.realpath(build) + os.sep
    for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
        if "/Unity/" not in entry["file"]:
            continue
        if targets and not any(f"/CMakeFiles/{target}.dir/" in entry["file"] for target in targets):
            continue
        command = alone(entry)
        for source in INCLUDED.findall(open(entry["file"]).read())[1:]:
            if os.path.realpath(source).startswith(generated):
                continue
            if source not in seen:
                seen.add(source)
                yield source, entry["directory"], command


def run(check):
    source, folder, command = check
    done = subprocess.run(command + ["-fsyntax-only", source], cwd=folder, capture_output=True, text=True)
    return source, done.returncode, done.stderr


def main():
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    targets = sys.argv[3:]
    work = list(checks(build, targets))
    if not work:
        print(f"no unity chunks of {' '.join(targets) or 'any library'} in this build: every file is compiled alone already")
        return 0
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, code, errors in pool.map(run, work):
            if code != 0:
                failed += 1
                print(f"{source} doesn't compile on its own:\n{errors[:2000]}")
    if failed:
        print(f"{failed} of {len(work)} files don't compile on their own: include what each uses")
        return 1
    print(f"each of the {len(work)} files of the unity chunks compiles on its own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
