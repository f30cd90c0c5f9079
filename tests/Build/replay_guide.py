#!/usr/bin/env python3
"""Replays the walk-throughs of docs/ARCHITECTURE.md ("Your first change") on a clean clone.

Each walk-through is a patch in tests/Build/walkthroughs, the edits the guide tells a newcomer to
make. The clone (of this checkout's HEAD: commit first) is built as scripts/build builds it, with
the compiler cache the other trees filled; then each patch is applied in turn, the source lists
written (scripts/list-sources, as the guide says), and this prints the files it changed, what
`ninja -n` says it rebuilds, the CPU seconds of that build with the compiler cache off, and the
walk-through's tests' result. The guide's figures are this script's.
  tests/Build/replay_guide.py [--keep] [--jobs N] [--only NAME]
"""
import argparse
import os
import pathlib
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
WALKS = ROOT / "tests" / "Build" / "walkthroughs"

# Each walk-through: its patch, what it adds, and the CTest entries that check it.
STEPS = [
    ("tab", "a tab fed by a new store", "tab.patch",
     "^(tst_notesstore|tst_notesview|tst_notchmodel|tst_tabrecord|tst_viewsymbols|tst_everycontrol|qmllint_views|walker_notes)$"),
    ("setting", "a setting shown in Settings", "setting.patch",
     "^(tst_clipboard|tst_smallpanes|tst_settingvalues|tst_settingsfile|tst_usersettings|qmllint_views)$"),
    ("command", "a brask command", "command.patch", "^(tst_brask)$"),
]


def cpu():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime, used.ru_stime


def run(args, cwd, env=None, capture=False):
    started, (user, system) = time.monotonic(), cpu()
    done = subprocess.run(args, cwd=cwd, env=env, text=True, check=False,
                          stdout=subprocess.PIPE if capture else None,
                          stderr=subprocess.STDOUT if capture else None)
    after = cpu()
    return done, time.monotonic() - started, after[0] - user, after[1] - system


def ninja_preview(tree, env):
    """What `ninja -n` would run: (steps, objects, links, whether CMake runs first)."""
    done, *_ = run(["ninja", "-C", "build", "-n"], tree, env, capture=True)
    lines = [l for l in done.stdout.splitlines() if l.startswith("[")]
    cmake = any("Re-running CMake" in l for l in lines)
    objects = [l for l in lines if re.search(r"Building (CXX|C) object", l)]
    links = [l for l in lines if "Linking" in l]
    return len(lines), objects, links, cmake


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--keep", action="store_true", help="keep the clone")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--only", help="replay the walk-throughs up to this one")
    args = parser.parse_args()
    if subprocess.run(["git", "status", "--porcelain", "--untracked-files=no"], cwd=ROOT, text=True,
                      capture_output=True).stdout.strip():
        print("note: the clone is of HEAD; changes not committed aren't replayed", file=sys.stderr)

    tree = pathlib.Path(tempfile.mkdtemp(prefix="halvane-guide-"))
    subprocess.run(["git", "clone", "-q", str(ROOT), str(tree)], check=True)
    env = dict(os.environ, CCACHE_BASEDIR=str(tree), CCACHE_NOHASHDIR="1", QT_RCC_SOURCE_DATE_OVERRIDE="1")
    rows = []
    try:
        done, wall, user, system = run(["scripts/build"], tree, env, capture=True)
        if done.returncode:
            print(done.stdout[-4000:])
            return 1
        rows.append(f"first build of the clone (cache warm): {wall:.0f} s, {user + system:.0f} CPU s")
        for name, what, patch, tests in STEPS:
            subprocess.run(["git", "apply", "--index", str(WALKS / patch)], cwd=tree, check=True)
            subprocess.run(["scripts/list-sources"], cwd=tree, check=True)
            subprocess.run(["git", "add", "-A"], cwd=tree, check=True)
            files = subprocess.run(["git", "diff", "--cached", "--name-status"], cwd=tree, text=True,
                                   capture_output=True, check=True).stdout.split("\n")
            files = [f.replace("\t", " ") for f in files if f]
            steps, objects, links, cmake = ninja_preview(tree, env)
            if cmake:  # a new file: the lists changed, so CMake runs first; then ninja previews again
                run(["cmake", "build"], tree, env, capture=True)
                steps, objects, links, _ = ninja_preview(tree, env)
            built, wall, user, system = run(["ninja", "-C", "build", f"-j{args.jobs}"], tree,
                                            dict(env, CCACHE_DISABLE="1"), capture=True)
            if built.returncode:
                print(built.stdout[-6000:])
                return 1
            tested, twall, *_ = run(["dbus-run-session", "--", "scripts/with-keyring", "ctest", "--test-dir", "build",
                                     "-R", tests, "--output-on-failure", f"-j{args.jobs}"], tree, env, capture=True)
            summary = [l for l in tested.stdout.splitlines() if "tests passed" in l or "tests failed" in l]
            rows.append(f"\n{name}: {what}\n  {len(files)} files:\n    " + "\n    ".join(files)
                        + f"\n  CMake runs again: {'yes' if cmake else 'no'}"
                        + f"\n  ninja -n: {steps} steps, {len(objects)} objects, {len(links)} links"
                        + "\n    " + "\n    ".join(re.sub(r"^\[\d+/\d+\] Building \w+ object ", "", o) for o in objects)
                        + f"\n  built without the cache: {wall:.0f} s, {user + system:.0f} CPU s "
                          f"({user:.0f} user, {system:.0f} system) on {args.jobs} jobs"
                        + f"\n  its tests ({tests}): {summary[-1] if summary else 'no summary'}, {twall:.0f} s")
            print(rows[-1], flush=True)
            if tested.returncode:
                print(tested.stdout[-6000:])
                return 1
            subprocess.run(["git", "commit", "-q", "-m", f"walk-through: {what}"], cwd=tree, check=True)
            if args.only == name:
                break
        print("\n".join(rows))
        return 0
    finally:
        if args.keep:
            print(f"clone kept: {tree}")
        else:
            shutil.rmtree(tree, ignore_errors=True)


sys.exit(main())
