"""Structure of an ASCII DXF file of R13 or later: how many root dictionaries it has and
which handles it refers to without writing them.

A root dictionary is a DICTIONARY (or dictionary with default) whose owner is null. A dangling
reference is an owner or pointer (group codes 330-369 and 390-399, reactors included) whose
handle no record of the file has. Files of R12 and older have no handles and pass as they are.

Usage as a script: dxf_structure.py FILE...  prints one line per file with a fault and exits
non-zero when any file has one.
"""
import sys

POINTER_CODES = set(range(330, 370)) | set(range(390, 400))
DICTIONARY_TYPES = ("DICTIONARY", "ACDBDICTIONARYWDFLT")


def read_pairs(path):
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"AutoCAD Binary DXF"):
        raise ValueError("binary DXF is not checked")
    # Lines end in LF or CR LF only: splitlines would also split at bytes such as 0x85 (NEL in
    # latin-1), which occur inside UTF-8 text of DXF 2007 and later.
    lines = [line.rstrip("\r") for line in data.decode("latin-1").split("\n")]
    for i in range(0, len(lines) - 1, 2):
        try:
            code = int(lines[i].strip())
        except ValueError:
            raise ValueError(f"line {i + 1}: not a group code: {lines[i][:40]!r}")
        yield code, lines[i + 1].strip()


def check(path):
    """Returns (root dictionaries, list of (record type, own handle, code, missing handle))."""
    defined = set()
    refs = []
    roots = 0
    section = None
    record = None  # [type, handle, owner]

    def close():
        nonlocal roots
        if record and record[0] in DICTIONARY_TYPES and record[2] in (None, "0"):
            roots += 1

    expect_section_name = False
    for code, value in read_pairs(path):
        if code == 0:
            close()
            record = None
            if value == "SECTION":
                expect_section_name = True
            elif value == "ENDSEC":
                section = None
            elif section not in (None, "HEADER", "CLASSES"):
                record = [value, None, None]
            continue
        if expect_section_name and code == 2:
            section = value
            expect_section_name = False
            continue
        if record is None:
            continue
        if code in (5, 105) and record[1] is None:
            record[1] = value
            defined.add(value.upper())
        elif code in POINTER_CODES:
            if code == 330 and record[2] is None:
                record[2] = value
            if value not in ("0", ""):
                refs.append((record[0], record[1], code, value.upper()))
    close()
    dangling = [r for r in refs if r[3] not in defined]
    if not defined:  # no handles at all: a release without them
        return roots, []
    return roots, dangling


def faults(path):
    try:
        roots, dangling = check(path)
    except (OSError, ValueError) as e:
        return [f"structure: {e}"]
    out = []
    has_objects = roots or dangling or _has_objects_section(path)
    if has_objects and roots != 1:
        out.append(f"structure: {roots} root dictionaries")
    if dangling:
        kinds = sorted({f"{t} {c}" for t, _, c, _ in dangling})
        out.append(f"structure: {len(dangling)} references to records not written "
                   f"({', '.join(kinds[:5])})")
    return out


def _has_objects_section(path):
    prev_section = False
    for code, value in read_pairs(path):
        if prev_section and code == 2:
            if value == "OBJECTS":
                return True
        prev_section = code == 0 and value == "SECTION"
    return False


def main(argv):
    bad = 0
    for path in argv[1:]:
        f = faults(path)
        if f:
            bad += 1
            print(f"{path}: {'; '.join(f)}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
