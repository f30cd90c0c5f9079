#!/usr/bin/env python3
"""Fails when one of our static libraries uses a symbol that only a library it doesn't link
(directly or through what it links) defines: the link graph is the layering, so a reference
past it is a layering slip that only the final link would hide. Fails too when the link graph
leaves the layers the guide lists (docs/ARCHITECTURE.md, "## Layers"): a library missing from
them, or one that links a library of its own layer or one above it. Fails too on a source that
includes a header of one of our libraries its library doesn't link: a header-only piece used from
below is a layering slip no symbol shows."""
import os
import re
import subprocess
import sys


def symbols(archive, flag):
    out = subprocess.run(["nm", "--format=just-symbols", flag, archive],
                         capture_output=True, text=True, check=True).stdout
    return {line.strip() for line in out.splitlines() if line.strip() and not line.endswith(":")}


def guide_layers(guide_file):
    """The numbered list under "## Layers": each library named in backticks on item N is in layer N."""
    layer_of, level, inside = {}, None, False
    for line in open(guide_file, encoding="utf-8"):
        if line.startswith("## "):
            inside = line.strip() == "## Layers"
            continue
        if not inside:
            continue
        item = re.match(r"(\d+)\. ", line)
        if item:
            level = int(item.group(1))
        elif not line.startswith("   "):
            level = None
        if level is not None:
            for name in re.findall(r"`(halvane_[a-z_]+)`", line):
                layer_of.setdefault(name, level)
    return layer_of


def layer_slips(links, guide_file):
    layer_of = guide_layers(guide_file)
    slips = []
    for name in sorted(links):
        if name not in layer_of:
            slips.append(f"{name} is in none of the guide's layers")
            continue
        for dep in sorted(links[name]):
            if dep in links and dep in layer_of and layer_of[dep] >= layer_of[name]:
                slips.append(f"{name} (layer {layer_of[name]}) links {dep} (layer {layer_of[dep]})")
    return slips


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def include_slips(files, reach, src_root):
    """Each of our sources' includes of another library's header, where the includer's library
    doesn't link that library."""
    owner_of = {path: name for name, paths in files.items() for path in paths if path.endswith(".h")}
    slips = []
    for name, paths in sorted(files.items()):
        allowed = reach(name) | {name}
        for path in sorted(paths):
            if not os.path.isfile(path):
                continue
            for line in open(path, encoding="utf-8", errors="replace"):
                m = INCLUDE.match(line)
                if not m:
                    continue
                owner = owner_of.get(os.path.normpath(os.path.join(src_root, m.group(1))))
                if owner and owner not in allowed:
                    slips.append(f"{os.path.relpath(path, src_root)} ({name}) includes {m.group(1)} of {owner}, "
                                 f"which {name} doesn't link")
    return slips


def main(graph_file, guide_file=None):
    libs, links, files = {}, {}, {}
    src_root = None
    for line in open(graph_file, encoding="utf-8"):
        name, archive, deps, folder, sources = (line.rstrip("\n").split("\t") + ["", "", ""])[:5]
        libs[name] = archive
        links[name] = {d for d in deps.split(";") if d}
        files[name] = {os.path.normpath(os.path.join(folder, s)) for s in sources.split(";")
                       if s and "$<" not in s and "_autogen" not in s}
        if folder and os.sep + "src" + os.sep in folder + os.sep:
            src_root = folder[:folder.rindex(os.sep + "src") + 4]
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
    if src_root:
        slips += include_slips(files, reach, src_root)
    if guide_file:
        slips += layer_slips(links, guide_file)
    for slip in slips[:50]:
        print(slip)
    if slips:
        print(f"{len(slips)} references past the link graph or the guide's layers")
        return 1
    print(f"{len(libs)} libraries: every reference lies inside the link graph, every link in the guide's layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
