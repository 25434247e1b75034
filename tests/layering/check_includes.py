#!/usr/bin/env python3
"""Fails when a file of src/ or tools/ includes a header of a library above its own, or when
top-level folders of src/ include each other in a circle.

Usage: check_includes.py <project root>

A library is a folder of src/ (one CMake target each). A file may include headers of its own
library and of the libraries below it; everything else is a wrong arrow. An area's logic and its
windows are two libraries in one top-level folder (editor and editor/ui), which the table may
place apart; the folders as a whole must still point one way: no folder may reach, through the
includes of its files, a folder that reaches back. Tests may include anything and are not looked
at.
"""

import re
import sys
from pathlib import Path

# Each library and the libraries it sits on directly; what lies further below follows from
# these. The logic libraries run from marketdata up to the areas; editor and chart stand beside
# that chain on what they link, and the renderer and the dialogs read the chart's table of pane
# indicators, which is header only. The settings (table "url" read into memory, and the rules of
# the panels that change them) lie under the areas that read them, online and install; app sits
# on the areas' logic and app/ui on their windows, which it wires. The window kit, widgets, lies
# under every ui folder. A new folder of src/ has to be placed here before it passes.
SITS_ON = {
    "common": [],
    "platform": ["common"],
    "marketdata": ["platform"],
    "strategy/program": ["marketdata"],
    "strategy/runtime": ["strategy/program", "chart"],
    "strategy/eval": ["strategy/runtime"],
    "strategy/runner": ["strategy/eval"],
    "backtest": ["strategy/runner"],
    "strategy/render": ["strategy/program", "chart"],
    "program_files": ["platform"],
    "editor": ["catalogue", "program_files", "strategy/render"],
    "chart": ["marketdata"],
    "dialogs": ["strategy/program", "chart"],
    "catalogue": ["dialogs", "strategy/render"],
    "generator": ["catalogue", "editor", "program_files"],
    "sniper": ["generator"],
    "practice": ["marketdata"],
    "messages": ["strategy/program"],
    "settings": ["chart", "strategy/program"],
    "install": ["generator", "sniper", "strategy/render", "settings"],
    "online": ["settings", "strategy/runtime"],
    "orders": ["strategy/runner"],
    "app": ["strategy/runner", "editor", "dialogs", "practice", "settings"],
    "widgets": ["common"],
    "chart/ui": ["chart", "widgets"],
    "dialogs/ui": ["dialogs", "widgets"],
    "program_files/ui": ["program_files", "widgets"],
    "editor/ui": ["editor", "dialogs/ui", "program_files/ui", "widgets"],
    "generator/ui": ["generator", "editor/ui", "widgets"],
    "sniper/ui": ["sniper", "generator/ui", "widgets"],
    "practice/ui": ["practice", "widgets"],
    "messages/ui": ["messages", "program_files/ui", "widgets"],
    "backtest/ui": ["backtest", "chart/ui", "widgets"],
    "orders/ui": ["orders", "widgets"],
    "settings/ui": ["settings", "chart/ui", "widgets"],
    "app/ui": ["app", "online", "backtest/ui", "orders/ui", "settings/ui", "chart/ui", "editor/ui", "generator/ui",
               "sniper/ui", "practice/ui", "messages/ui", "widgets"],
    "main": ["app/ui"],  # src/main.cpp
}
# Every program of tools/ is a library of its own on top of all of src/; the dialogs' windows are
# not under the main window yet, nor is the installation, which only the setup and the tests use.
TOOLS_SIT_ON = ["main", "dialogs/ui", "install"]
# Circles of top-level folders being taken apart, each as the set of its folders: a listed circle
# still passes, and one that is gone must leave the list, so that it only shrinks.
KNOWN_CIRCLES = []

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inc"}


def below(library, table):
    """Every library under `library`, itself not included."""
    found, todo = set(), list(table[library])
    while todo:
        lib = todo.pop()
        if lib not in found:
            found.add(lib)
            todo.extend(table[lib])
    return found


def library_of_src(path):
    """The library of a path relative to src/: its folder, "main" for the files at the top."""
    folder = path.parent.as_posix()
    return "main" if folder == "." else folder


def top_folder(library):
    """The top-level folder of src/ that holds a library: "editor" for editor/ui."""
    return library.split("/")[0]


def circles(edges):
    """The sets of two or more folders that reach each other through `edges` (folder -> the
    folders it includes), each a strongly connected part of the graph, in a fixed order."""
    reach = {}
    for start in edges:
        seen, todo = set(), [start]
        while todo:
            folder = todo.pop()
            for after in edges.get(folder, ()):
                if after not in seen:
                    seen.add(after)
                    todo.append(after)
        reach[start] = seen
    found = []
    for folder in sorted(edges):
        part = {other for other in reach[folder] if folder in reach.get(other, set())} | {folder}
        if len(part) > 1 and part not in found:
            found.append(part)
    return found


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    src, tools = root / "src", root / "tools"
    table = dict(SITS_ON)
    for tool in sorted(p for p in tools.iterdir() if p.is_dir()) if tools.is_dir() else []:
        table["tools/" + tool.name] = TOOLS_SIT_ON
    allowed = {lib: below(lib, table) | {lib} for lib in table}

    def library_of(file):
        """The library a file of the tree belongs to, None when outside src/ and tools/."""
        if file.is_relative_to(src):
            return library_of_src(file.relative_to(src))
        if file.is_relative_to(tools):
            return "tools/" + file.relative_to(tools).parts[0]
        return None

    def resolve(name, including):
        """The file an include names, as the compiler finds it: beside the including file, then
        under src/ and tools/ (the include folders of the targets). None for Qt, system and
        generated headers."""
        for base in (including.parent, src, tools):
            candidate = base / name
            if candidate.is_file():
                return candidate.resolve()
        return None

    faults = []
    # Between top-level folders of src/: the first include that makes each arrow, to name it.
    folder_edges = {}
    files = [f for top in (src, tools) if top.is_dir() for f in sorted(top.rglob("*"))
             if f.is_file() and f.suffix in SOURCE_SUFFIXES]
    for file in files:
        own = library_of(file)
        where = file.relative_to(root).as_posix()
        if own not in table:
            faults.append(f"{where}: library '{own}' is not in the layering table of {Path(__file__).name}")
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(2)
            target = resolve(name, file)
            theirs = library_of(target) if target else None
            if theirs is not None and file.is_relative_to(src) and target.is_relative_to(src) \
                    and top_folder(own) != top_folder(theirs):
                folder_edges.setdefault(top_folder(own), {}).setdefault(top_folder(theirs), f"{where}:{number}")
            if theirs is None or theirs in allowed[own]:
                continue
            faults.append(f"{where}:{number}: #include \"{name}\": wrong arrow {own} -> {theirs} "
                          f"({own} may include only {', '.join(sorted(allowed[own]))})")

    found = circles(folder_edges)
    for part in found:
        if part in KNOWN_CIRCLES:
            continue
        arrows = [f"{a} -> {b} ({folder_edges[a][b]})" for a in sorted(part) for b in sorted(folder_edges[a]) if b in part]
        faults.append(f"src/: the folders {', '.join(sorted(part))} include each other in a circle: " + "; ".join(arrows))
    for part in KNOWN_CIRCLES:
        if part not in found:
            faults.append(f"src/: the folders {', '.join(sorted(part))} no longer include each other in a circle; "
                          f"take them off KNOWN_CIRCLES")

    for fault in faults:
        print(fault)
    if faults:
        print(f"layering: {len(faults)} fault(s)")
        return 1
    known = "; ".join(" and ".join(sorted(part)) for part in KNOWN_CIRCLES)
    print(f"layering: {len(files)} files, every include points down, no folders in a circle"
          + (f" but those being taken apart ({known})" if known else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
