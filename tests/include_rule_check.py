#!/usr/bin/env python3
"""The include rule of the game's folders (Classes/README.md), checked on the sources.

Each Classes/<folder>/CMakeLists.txt declares `ct_subsystem(<folder> DEPS <folder>...)`.
A file in Classes/<folder>/ may include, from the game, only its own folder and the
folders named in its DEPS; engine/ never includes the game; no file outside engine/
includes SDL; and every quoted include is spelled from the repository root
("Classes/level/TiledMap.h", "engine/scene/Node.h"). The DEPS themselves must name
known folders, stay acyclic and (where Classes/CMakeLists.txt lists the folders lowest
first) only point to folders listed before.

usage: include_rule_check.py [REPO_ROOT]    exit 0 when the rule holds, 1 with one line
                                            per breach otherwise
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
SUBSYSTEM = re.compile(r"ct_subsystem\s*\(\s*([A-Za-z0-9_]+)([^)]*)\)", re.S)
ORDER = re.compile(r"foreach\s*\(\s*sub\s+([^)]*)\)", re.S)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">]+)[">]', re.M)
SDL = re.compile(r"^(SDL2/|SDL[_.]|SDL$)")
# Roots a quoted include may start from.
ROOTS = ("Classes/", "engine/")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def read_subsystems(classes):
    """{folder: set of DEPS} from every Classes/*/CMakeLists.txt, plus the problems found."""
    deps, problems = {}, []
    for folder in sorted(os.listdir(classes)):
        path = os.path.join(classes, folder)
        if not os.path.isdir(path):
            continue
        cmake = os.path.join(path, "CMakeLists.txt")
        if not os.path.isfile(cmake):
            if any(f.endswith(SOURCE_SUFFIXES) for f in os.listdir(path)):
                problems.append(f"Classes/{folder}/: has sources but no CMakeLists.txt with ct_subsystem()")
            continue
        with open(cmake, encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        calls = SUBSYSTEM.findall(text)
        if len(calls) != 1:
            problems.append(f"Classes/{folder}/CMakeLists.txt: wants exactly one ct_subsystem() call, "
                            f"found {len(calls)}")
            continue
        name, rest = calls[0]
        if name != folder:
            problems.append(f"Classes/{folder}/CMakeLists.txt: ct_subsystem({name}) names another folder")
        words = rest.split()
        listed = set(words[1:]) if words[:1] == ["DEPS"] else set()
        if words and words[0] != "DEPS":
            problems.append(f"Classes/{folder}/CMakeLists.txt: ct_subsystem() takes only DEPS")
        deps[folder] = listed
    return deps, problems


def read_order(classes):
    """The folders as Classes/CMakeLists.txt adds them (lowest first), or None."""
    path = os.path.join(classes, "CMakeLists.txt")
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8") as f:
        found = ORDER.search(re.sub(r"#[^\n]*", "", f.read()))
    return found.group(1).split() if found else None


def check_deps(deps, order):
    problems = []
    for folder, listed in sorted(deps.items()):
        for dep in sorted(listed):
            if dep not in deps:
                problems.append(f"Classes/{folder}/CMakeLists.txt: DEPS names '{dep}', which is no subsystem")
            elif dep == folder:
                problems.append(f"Classes/{folder}/CMakeLists.txt: DEPS names the folder itself")
    if order is not None:
        for folder in sorted(deps):
            if folder not in order:
                problems.append(f"Classes/CMakeLists.txt: '{folder}' is missing from the list of folders")
        for folder, listed in sorted(deps.items()):
            if folder not in order:
                continue
            for dep in sorted(listed):
                if dep in order and order.index(dep) > order.index(folder):
                    problems.append(f"Classes/{folder}/CMakeLists.txt: DEPS names '{dep}', "
                                    f"which comes after '{folder}' in Classes/CMakeLists.txt")
    # A cycle, found by depth-first search over the declared edges.
    state = {}

    def visit(folder, trail):
        state[folder] = "open"
        for dep in sorted(deps.get(folder, ())):
            if dep not in deps:
                continue
            if state.get(dep) == "open":
                cycle = trail[trail.index(dep):] + [dep]
                problems.append("Classes: the DEPS form a cycle: " + " -> ".join(cycle))
            elif dep not in state:
                visit(dep, trail + [dep])
        state[folder] = "done"

    for folder in sorted(deps):
        if folder not in state:
            visit(folder, [folder])
    return problems


def source_files(top):
    for base, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(base, name)


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip_comments(f.read())
    for match in INCLUDE.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        yield line, match.group(1), match.group(2).strip()


def check_sources(root, deps):
    problems = []
    classes = os.path.join(root, "Classes")
    for path in source_files(classes):
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        parts = rel.split("/")
        folder = parts[1] if len(parts) > 2 else None
        allowed = ({folder} | deps.get(folder, set())) if folder else set()
        for line, quote, target in includes(path):
            where = f"{rel}:{line}"
            if SDL.match(target):
                problems.append(f"{where}: includes {target}; only engine/ may include SDL")
                continue
            if quote == "<":
                continue
            if not target.startswith(ROOTS):
                problems.append(f'{where}: "{target}" is not spelled from the repository root '
                                f'(write "Classes/<folder>/..." or "engine/...")')
                continue
            if target.startswith("Classes/"):
                pieces = target.split("/")
                used = pieces[1] if len(pieces) > 2 else None
                if folder is None:
                    problems.append(f"{where}: a file directly in Classes/ belongs in a subsystem folder")
                elif used not in allowed:
                    problems.append(f"{where}: Classes/{folder} includes {target}, but '{used}' is not in "
                                    f"its DEPS (Classes/{folder}/CMakeLists.txt)")
    for path in source_files(os.path.join(root, "engine")):
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        for line, quote, target in includes(path):
            if quote == '"' and target.startswith("Classes/"):
                problems.append(f"{rel}:{line}: the engine includes the game ({target})")
            elif quote == '"' and not target.startswith("engine/"):
                problems.append(f'{rel}:{line}: "{target}" is not spelled from the repository root')
    return problems


def check(root):
    classes = os.path.join(root, "Classes")
    deps, problems = read_subsystems(classes)
    problems += check_deps(deps, read_order(classes))
    problems += check_sources(root, deps)
    return problems


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"include rule: {len(problems)} breach(es); Classes/README.md gives the rule")
        return 1
    print("include rule: holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
