#!/usr/bin/env python3
"""qmllint over every view of the Halvane module, as built (with its qmltypes).

Fails on unqualified access, unresolved types, failed imports, missing properties and code the QML
compiler can't compile, except the warnings listed in the allowed file (one "file: message" line per
occurrence, paths inside the module written relative to it) — that list may only shrink: a listed
warning that no longer occurs fails too, so the list is trimmed as files are fixed.

usage: qmllint_views.py QMLLINT IMPORT_DIR MODULE_DIR ALLOWED_FILE
"""
import collections
import json
import pathlib
import subprocess
import sys

# The categories this check is about; every other one is off.
CHECKED = ["unqualified", "type", "property", "import", "compiler"]
OFF = ["alias", "deferred-property-id", "deprecated", "inheritance-cycle", "multiline-strings",
       "plugin", "required", "signal", "unused-imports", "with", "controls-sanity",
       "multiple-attached-objects"]


def without_system_typeinfo_gaps(warnings: list) -> list:
    """Drops the import warnings that only say an installed Qt module ships without its type file.

    Debian's Qt5Compat.GraphicalEffects names a private plugins.qmltypes it doesn't install; the
    types we use from it still resolve, and nothing in the views can change that. qmllint reports
    it as "Warnings occurred while importing module …" followed by the missing file's path.
    """
    kept = []
    for w in warnings:
        if w["message"].startswith("QML types file does not exist: /usr/"):
            if kept and kept[-1]["message"].startswith("Warnings occurred while importing module"):
                kept.pop()
            continue
        kept.append(w)
    return kept


def main() -> int:
    qmllint, import_dir, module_dir, allowed_file = sys.argv[1:5]
    module = pathlib.Path(module_dir).resolve()
    files = sorted(str(p) for p in module.rglob("*.qml"))
    if not files:
        print(f"no views under {module}")
        return 1
    args = [qmllint, "--json", "-", "-I", import_dir]
    for c in CHECKED:
        args += [f"--{c}", "warning"]
    for c in OFF:
        args += [f"--{c}", "disable"]
    run = subprocess.run(args + files, capture_output=True, text=True)
    try:
        report = json.loads(run.stdout)
    except json.JSONDecodeError:
        print(run.stdout, run.stderr)
        return 1
    found = collections.Counter()
    for entry in report.get("files", []):
        name = str(pathlib.Path(entry["filename"]).relative_to(module))
        for w in without_system_typeinfo_gaps(entry.get("warnings", [])):
            if w.get("type") in ("warning", "critical"):
                # The compiler names components by their absolute path; the list reads the same anywhere.
                message = w["message"].strip().replace(f"{module}/", "")
                found[f"{name}: {message}"] += 1
    allowed = collections.Counter()
    for line in pathlib.Path(allowed_file).read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            allowed[line.strip()] += 1
    new = sorted((found - allowed).elements())
    gone = sorted((allowed - found).elements())
    for w in new:
        print("new warning:", w)
    for w in gone:
        print("fixed, remove from the allowed list:", w)
    print(f"{sum(found.values())} warnings, {sum(allowed.values())} allowed")
    return 1 if new or gone else 0


if __name__ == "__main__":
    sys.exit(main())
