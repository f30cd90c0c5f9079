#!/usr/bin/env python3
"""Fails when one of our static libraries uses a symbol that only a library it doesn't link
(directly or through what it links) defines: the link graph is the layering, so a reference
past it is a layering slip that only the final link would hide."""
import subprocess
import sys


def symbols(archive, flag):
    out = subprocess.run(["nm", "--format=just-symbols", flag, archive],
                         capture_output=True, text=True, check=True).stdout
    return {line.strip() for line in out.splitlines() if line.strip() and not line.endswith(":")}


def main(graph_file):
    libs, links = {}, {}
    for line in open(graph_file, encoding="utf-8"):
        name, archive, deps = (line.rstrip("\n").split("\t") + [""])[:3]
        libs[name] = archive
        links[name] = {d for d in deps.split(";") if d}
    ours = set(libs)

    def reach(name, seen=None):
        seen = set() if seen is None else seen
        for dep in links.get(name, ()):
            if dep in ours and dep not in seen:
                seen.add(dep)
                reach(dep, seen)
        return seen

    owners_of = {}
    for name, path in libs.items():
        for sym in symbols(path, "--defined-only"):
            owners_of.setdefault(sym, []).append(name)
    slips = []
    for name, path in sorted(libs.items()):
        allowed = reach(name) | {name}
        for sym in sorted(symbols(path, "--undefined-only")):
            owners = owners_of.get(sym, [])
            if owners and not any(o in allowed for o in owners):
                slips.append(f"{name} uses {sym} from {', '.join(sorted(owners))}, which it doesn't link")
    for slip in slips[:50]:
        print(slip)
    if slips:
        print(f"{len(slips)} references past the link graph")
        return 1
    print(f"{len(libs)} libraries: every reference lies inside the link graph")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
