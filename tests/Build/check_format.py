#!/usr/bin/env python3
"""Fails when a C++ file of the project isn't written in the project's .clang-format style.

Usage: check_format.py CLANG_FORMAT SOURCE_DIR
Lists the files git tracks (or, outside a checkout, every .cpp and .h under src, tests and bench)
and asks clang-format for a dry run; any reformatting it would do is printed and fails the test.
"""
import pathlib
import subprocess
import sys


def sources(root: pathlib.Path) -> list[str]:
    try:
        out = subprocess.run(["git", "-C", str(root), "ls-files", "*.cpp", "*.h"],
                             check=True, capture_output=True, text=True).stdout
        files = [line for line in out.splitlines() if line]
        if files:
            return files
    except (OSError, subprocess.CalledProcessError):
        pass
    return sorted(str(p.relative_to(root)) for folder in ("src", "tests", "bench")
                  for ext in ("*.cpp", "*.h") for p in (root / folder).rglob(ext))


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    tool, root = sys.argv[1], pathlib.Path(sys.argv[2])
    files = sources(root)
    bad = 0
    for start in range(0, len(files), 100):
        chunk = files[start:start + 100]
        try:
            run = subprocess.run([tool, "--dry-run", "-Werror", *chunk], cwd=root,
                                 capture_output=True, text=True)
        except OSError as error:
            print(f"Couldn't run {tool}: {error.strerror}. scripts/deps installs it.")
            return 1
        if run.returncode != 0:
            bad += 1
            sys.stdout.write(run.stderr)
    if bad:
        print("Some files aren't in the project's style; run clang-format -i on them.")
        return 1
    print(f"{len(files)} files are in the project's style.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
