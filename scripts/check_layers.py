#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a layer it may not depend on.

Each folder of src/ (and each folder of src/engine/) is a module; a module may include its own
headers and those of the modules listed for it below. Qt headers belong to src/app alone.
Usage: check_layers.py [REPO]   (prints each offending include; exit 1 when there is one)
"""
import pathlib
import re
import sys

# Lowest first. A module not named here may include nothing of the project but itself.
ALLOWED = {
    "engine/io": set(),
    "engine/api": {"engine/io"},
    "engine/model": set(),
    "engine/kinds": {"engine/model"},
    "engine/dxf": {"engine/model", "engine/kinds", "engine/io"},
    "engine/image": {"engine/io"},
    "engine/dwg": {"engine/api", "engine/io", "engine/model", "engine/kinds", "engine/dxf"},
    "engine/render": {"engine/api", "engine/io", "engine/model", "engine/dxf", "engine/image"},
    "engine/dwf": {"engine/api", "engine/io", "engine/model", "engine/image", "engine/render"},
    "engine/host": {"engine/api", "engine/io", "engine/model", "engine/kinds", "engine/dxf", "engine/dwg",
                    "engine/image", "engine/render", "engine/dwf"},
    "settings": set(),
    "paths": set(),
    "selection": {"paths"},
    # The writers talk to the engine through its object surface; the image files they encode
    # and the temporary files they write are the image and io libraries' work.
    "writers": {"settings", "engine/api", "engine/io", "engine/image"},
    "convert": {"settings", "paths", "selection", "writers", "engine/api", "engine/io"},
    "cli": {"settings", "paths", "selection", "convert", "writers", "engine/api", "engine/io"},
    "app": {"settings", "paths", "selection", "convert", "writers", "engine/api", "engine/io"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def module_of_path(rel):
    parts = rel.parts
    if parts[0] == "engine" and len(parts) > 2:
        return "engine/" + parts[1]
    return parts[0] if len(parts) > 1 else None


def module_of_include(name):
    parts = name.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "engine":
        return "engine/" + parts[1] if len(parts) > 2 else None
    return parts[0]


def main():
    repo = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    src = repo / "src"
    problems = []
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp") and p.is_file())
    for path in files:
        rel = path.relative_to(src)
        module = module_of_path(rel)
        if module is None:
            continue
        allowed = ALLOWED.get(module, set()) | {module}
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            bracket, name = m.groups()
            if bracket == "<":
                if re.match(r"Q[A-Za-z]*(/|$)", name) and module != "app":
                    problems.append(f"src/{rel}:{number}: {module} includes Qt <{name}>")
                continue
            target = module_of_include(name)
            if target is None or target == module:
                continue
            if target not in ALLOWED:
                # A header beside the file, or a tool's own header.
                continue
            if target not in allowed:
                problems.append(f"src/{rel}:{number}: {module} includes {name} ({target})")
    for p in problems:
        print(p)
    print(f"layers: {len(files)} files checked, {len(problems)} includes against the layering",
          file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
