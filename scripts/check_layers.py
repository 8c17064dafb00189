#!/usr/bin/env python3
"""Checks that every folder of src/ includes only the folders README.md allows.

The order comes from the table in README.md's "## Layout" section: one row per
folder, bottom to top. A row's last column says what the folder may include:
"below" (any earlier row), "nothing", or a list of backticked folders or globs
("`platform/*`"), all of them on earlier rows. A file belongs to the longest
folder of the table that holds it; files directly in src/ are build glue and
are not checked.

Every upward include is an error, and so is a loop between folders (with
every include allowed by the table, a loop cannot form; the loop report is the
second line of defence and names one file:line for each edge).

Exit status 0 when the tree is clean, 1 on any error (one line each), 2 when
README.md's table cannot be read.
"""

import argparse
import fnmatch
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROW_RE = re.compile(r"^\|\s*[^|]*\|\s*`src/([^`]+)`\s*\|[^|]*\|([^|]*)\|\s*$")


class TableError(Exception):
    pass


class Layer:
    def __init__(self, index, folder, rule, allowed):
        self.index = index      # row position, 0 = bottom
        self.folder = folder    # "plan/model"
        self.rule = rule        # "below", "nothing" or "list"
        self.allowed = allowed  # the globs of a "list" rule

    def describe_allowed(self):
        return ", ".join(self.allowed)


def read_layers(readme_path):
    """The layer table of README.md's Layout section, bottom row first."""
    try:
        with open(readme_path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise TableError(f"{readme_path}: cannot read it ({e.strerror})")
    in_layout = False
    layers = []
    by_folder = {}
    for number, line in enumerate(lines, 1):
        if line.startswith("## "):
            in_layout = line.strip() == "## Layout"
            continue
        if not in_layout:
            continue
        m = ROW_RE.match(line)
        if not m:
            continue
        folder = m.group(1).strip().strip("/")
        spec = m.group(2).strip()
        where = f"{readme_path}:{number}"
        if folder in by_folder:
            raise TableError(f"{where}: src/{folder} has two rows")
        if spec == "below":
            layer = Layer(len(layers), folder, "below", [])
        elif spec == "nothing":
            layer = Layer(len(layers), folder, "nothing", [])
        else:
            allowed = re.findall(r"`([^`]+)`", spec)
            rest = re.sub(r"`[^`]+`", "", spec).replace(",", "").strip()
            if not allowed or rest:
                raise TableError(f"{where}: src/{folder} may include '{spec}': write below, nothing "
                                 "or a list of backticked folders")
            for pattern in allowed:
                if not any(fnmatch.fnmatchcase(l.folder, pattern) for l in layers):
                    raise TableError(f"{where}: src/{folder} may include `{pattern}`, "
                                     "which names no folder on an earlier row")
            layer = Layer(len(layers), folder, "list", allowed)
        layers.append(layer)
        by_folder[folder] = layer
    if not layers:
        raise TableError(f"{readme_path}: no layer table in its ## Layout section")
    return layers


def layer_of(rel_dir, by_folder):
    """The layer of a folder under src/: its own row, else the nearest parent's."""
    parts = rel_dir.split("/")
    for n in range(len(parts), 0, -1):
        layer = by_folder.get("/".join(parts[:n]))
        if layer:
            return layer
    return None


def source_files(src):
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(dirpath, name), src).replace(os.sep, "/")


def resolve(src, rel_file, included):
    """The included file relative to src/: beside the includer first, then under src/."""
    for base in (os.path.dirname(rel_file), ""):
        candidate = os.path.normpath(os.path.join(base, included)).replace(os.sep, "/")
        if candidate.startswith("../"):
            continue
        if os.path.isfile(os.path.join(src, candidate)):
            return candidate
    return None


def scan(root, layers):
    """Every include that crosses a folder, and the files whose folder has no row.

    Returns (crossings, unlisted, unreadable): crossings are tuples
    (file, line, from_layer, header, to_layer), paths relative to src/.
    """
    src = os.path.join(root, "src")
    by_folder = {l.folder: l for l in layers}
    crossings = []
    unlisted = []
    unreadable = []
    for rel in source_files(src):
        rel_dir = os.path.dirname(rel)
        if not rel_dir:
            continue
        own = layer_of(rel_dir, by_folder)
        if own is None:
            unlisted.append(rel)
            continue
        try:
            with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as f:
                text = f.read().splitlines()
        except OSError as e:
            unreadable.append(f"src/{rel}: cannot read it ({e.strerror})")
            continue
        for number, line in enumerate(text, 1):
            m = INCLUDE_RE.match(line)
            if not m:
                continue
            header = resolve(src, rel, m.group(1))
            if header is None or "/" not in header:
                continue
            target = layer_of(os.path.dirname(header), by_folder)
            if target is None or target is own:
                continue
            crossings.append((rel, number, own, header, target))
    return crossings, unlisted, unreadable


def check_crossing(own, target):
    """An error text for an include from own into target, or None when allowed."""
    if own.rule == "below":
        if target.index < own.index:
            return None
        return f"{own.folder} includes {{header}}, but {target.folder} lies above {own.folder}"
    if own.rule == "nothing":
        return f"{own.folder} may include no other folder, not {target.folder}"
    if any(fnmatch.fnmatchcase(target.folder, p) for p in own.allowed):
        return None
    return f"{own.folder} may include only {own.describe_allowed()}, not {target.folder}"


def strongly_connected(nodes, edges):
    """Tarjan's algorithm; returns the components of more than one node."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    result = []
    counter = [0]

    def visit(v):
        # Iterative, so a deep folder chain cannot exhaust Python's recursion limit.
        work = [(v, iter(sorted(edges.get(v, ()))))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, children = work[-1]
            advanced = False
            for w in children:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(edges.get(w, ())))))
                    advanced = True
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    component.append(w)
                    if w == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return result


def natural_key(text):
    """Sorts "x:9" before "x:10"."""
    return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", text)]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="the repository (default: this script's)")
    args = parser.parse_args(argv)

    root = args.root
    readme = os.path.join(root, "README.md")

    try:
        layers = read_layers(readme)
    except TableError as e:
        print(e, file=sys.stderr)
        return 2

    crossings, unlisted, unreadable = scan(root, layers)
    errors = [f"src/{rel}: its folder is not in the layer table of README.md" for rel in unlisted]
    errors += unreadable

    upward = {}   # (file, header) -> (line, message)
    for rel, number, own, header, target in crossings:
        message = check_crossing(own, target)
        if message is not None:
            upward.setdefault((rel, header), (number, message.replace("{header}", header)))

    for (rel, header), (number, message) in upward.items():
        errors.append(f"src/{rel}:{number}: {message}")

    # Loops between folders.
    edges = {}
    witness = {}
    for rel, number, own, header, target in crossings:
        edges.setdefault(own.folder, set()).add(target.folder)
        witness.setdefault((own.folder, target.folder), []).append(f"src/{rel}:{number}")
    nodes = set(edges) | {t for ts in edges.values() for t in ts}
    for component in strongly_connected(nodes, edges):
        members = set(component)
        inner = sorted((a, b) for (a, b) in witness if a in members and b in members)
        count = sum(len(witness[e]) for e in inner)
        shown = "; ".join(f"{a} -> {b} at {sorted(witness[(a, b)])[0]}" for a, b in inner)
        errors.append(f"loop between {len(component)} folders ({', '.join(component)}), "
                      f"{count} includes: {shown}")

    for line in sorted(errors, key=natural_key):
        print(line)
    if errors:
        print(f"{len(errors)} layer errors; the order is the ## Layout table of README.md")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
