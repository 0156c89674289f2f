#!/usr/bin/python3
"""Writes the project's own sample drawings: lines, arcs, polylines with bulges, text,
dimensions with their blocks, hatches, blocks with attributes and a paper layout.
The R12 drawing is written as is; the 2000 drawing is written in its short form (no handles or
subclass markers) and saved by the engine, which gives it the full structure of that release.
Usage: scripts/dxf_make_samples.py OUTPUT_DIR [ENGINE_DRIVER]
ENGINE_DRIVER defaults to build/tests/engine/vz_dxf_convert."""
import math
import os
import subprocess
import sys
import tempfile


class Dxf:
    def __init__(self):
        self.lines = []

    def tag(self, code, value):
        if isinstance(value, float):
            value = repr(value)
        self.lines.append(f"{code:3d}\n{value}\n")

    def tags(self, *pairs):
        for code, value in pairs:
            self.tag(code, value)

    def point(self, base, p):
        self.tags((base, float(p[0])), (base + 10, float(p[1])), (base + 20, float(p[2] if len(p) > 2 else 0.0)))

    def text(self):
        return "".join(self.lines)


def header(d, acadver):
    d.tags((0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, acadver),
           (9, "$DWGCODEPAGE"), (3, "ANSI_1252"), (9, "$INSUNITS"), (70, 4))
    d.tags((9, "$EXTMIN")); d.point(10, (0, 0, 0))
    d.tags((9, "$EXTMAX")); d.point(10, (120, 80, 0))
    d.tags((0, "ENDSEC"))


def tables(d, layers):
    d.tags((0, "SECTION"), (2, "TABLES"), (0, "TABLE"), (2, "LTYPE"), (70, 2),
           (0, "LTYPE"), (2, "CONTINUOUS"), (70, 0), (3, "Solid line"), (72, 65), (73, 0), (40, 0.0),
           (0, "LTYPE"), (2, "DASHED"), (70, 0), (3, "__ __ __"), (72, 65), (73, 2), (40, 0.75),
           (49, 0.5), (49, -0.25), (0, "ENDTAB"))
    d.tags((0, "TABLE"), (2, "LAYER"), (70, len(layers)))
    for name, color, ltype in layers:
        d.tags((0, "LAYER"), (2, name), (70, 0), (62, color), (6, ltype))
    d.tags((0, "ENDTAB"), (0, "TABLE"), (2, "STYLE"), (70, 1), (0, "STYLE"), (2, "STANDARD"),
           (70, 0), (40, 0.0), (41, 1.0), (50, 0.0), (71, 0), (42, 2.5), (3, "txt"), (4, ""),
           (0, "ENDTAB"), (0, "ENDSEC"))


def line(d, layer, a, b):
    d.tags((0, "LINE"), (8, layer)); d.point(10, a); d.point(11, b)


def dimension_block(d, name, a, b, y):
    """The block a linear dimension draws: two extension lines, the dimension line, text."""
    d.tags((0, "BLOCK"), (8, "0"), (2, name), (70, 1)); d.point(10, (0, 0, 0)); d.tags((3, name))
    line(d, "DIMENSIONS", (a[0], a[1] + 0.5), (a[0], y + 1))
    line(d, "DIMENSIONS", (b[0], b[1] + 0.5), (b[0], y + 1))
    line(d, "DIMENSIONS", (a[0], y), (b[0], y))
    d.tags((0, "TEXT"), (8, "DIMENSIONS")); d.point(10, ((a[0] + b[0]) / 2, y + 0.5))
    d.tags((40, 2.5), (1, f"{abs(b[0] - a[0]):g}"), (72, 1)); d.point(11, ((a[0] + b[0]) / 2, y + 0.5))
    d.tags((0, "ENDBLK"), (8, "0"))


def door_block(d):
    d.tags((0, "BLOCK"), (8, "0"), (2, "DOOR"), (70, 2)); d.point(10, (0, 0, 0)); d.tags((3, "DOOR"))
    line(d, "0", (0, 0), (0, 9))
    d.tags((0, "ARC"), (8, "0")); d.point(10, (0, 0)); d.tags((40, 9.0), (50, 0.0), (51, 90.0))
    d.tags((0, "ATTDEF"), (8, "0")); d.point(10, (1, 1)); d.tags((40, 1.5), (1, "D?"),
                                                               (3, "Door number"), (2, "NUMBER"), (70, 0))
    d.tags((0, "ENDBLK"), (8, "0"))


def door(d, at, number):
    d.tags((0, "INSERT"), (8, "DOORS"), (66, 1), (2, "DOOR")); d.point(10, at)
    d.tags((0, "ATTRIB"), (8, "DOORS")); d.point(10, (at[0] + 1, at[1] + 1))
    d.tags((40, 1.5), (1, number), (2, "NUMBER"), (70, 0))
    d.tags((0, "SEQEND"), (8, "DOORS"))


def walls_polyline(d, closed_points, bulges):
    d.tags((0, "POLYLINE"), (8, "WALLS"), (66, 1)); d.point(10, (0, 0, 0)); d.tags((70, 1))
    for p, b in zip(closed_points, bulges):
        d.tags((0, "VERTEX"), (8, "WALLS")); d.point(10, p)
        if b:
            d.tag(42, b)
    d.tags((0, "SEQEND"), (8, "WALLS"))


LAYERS = [("0", 7, "CONTINUOUS"), ("WALLS", 1, "CONTINUOUS"), ("DOORS", 3, "CONTINUOUS"),
          ("DIMENSIONS", 4, "CONTINUOUS"), ("TEXT", 7, "CONTINUOUS"), ("AXES", 8, "DASHED"),
          ("HATCH", 9, "CONTINUOUS"), ("SHEET", 7, "CONTINUOUS")]


def floor_plan(acadver):
    """A small floor plan; `acadver` AC1009 writes R12 kinds, AC1015 adds the newer ones."""
    newer = acadver != "AC1009"
    d = Dxf()
    header(d, acadver)
    tables(d, LAYERS)
    d.tags((0, "SECTION"), (2, "BLOCKS"))
    door_block(d)
    dimension_block(d, "*D1", (0, 0), (100, 0), -8)
    d.tags((0, "ENDSEC"), (0, "SECTION"), (2, "ENTITIES"))
    outline = [(0, 0), (100, 0), (100, 60), (60, 60), (0, 60)]
    if newer:
        d.tags((0, "LWPOLYLINE"), (8, "WALLS"), (90, len(outline)), (70, 1))
        for p, b in zip(outline, [0, 0, 0.4142135623730951, 0, 0]):
            d.tags((10, float(p[0])), (20, float(p[1])))
            if b:
                d.tag(42, b)
    else:
        walls_polyline(d, outline, [0, 0, 0.4142135623730951, 0, 0])
    line(d, "WALLS", (40, 0), (40, 60))
    line(d, "AXES", (-5, 30), (105, 30))
    d.tags((0, "CIRCLE"), (8, "WALLS")); d.point(10, (80, 20)); d.tag(40, 4.0)
    door(d, (20, 0), "D1")
    door(d, (60, 0), "D2")
    d.tags((0, "TEXT"), (8, "TEXT")); d.point(10, (5, 50)); d.tags((40, 3.0), (1, "Living room"))
    d.tags((0, "DIMENSION"), (8, "DIMENSIONS"), (2, "*D1")); d.point(10, (100, -8)); d.point(11, (50, -7.5))
    d.tags((70, 0), (1, ""))
    d.point(13, (0, 0)); d.point(14, (100, 0))
    if newer:
        d.tags((0, "MTEXT"), (8, "TEXT")); d.point(10, (45, 55))
        d.tags((40, 2.5), (41, 30.0), (71, 1), (1, "Kitchen\\Pwith a window"))
        d.tags((0, "ELLIPSE"), (8, "WALLS")); d.point(10, (20, 40)); d.point(11, (8, 0))
        d.tags((40, 0.5), (41, 0.0), (42, 2 * math.pi))
        d.tags((0, "HATCH"), (8, "HATCH")); d.point(10, (0, 0)); d.point(210, (0, 0, 1))
        d.tags((2, "SOLID"), (70, 1), (71, 0), (91, 1), (92, 2), (72, 0), (73, 1), (93, 4))
        for p in [(76, 16), (84, 16), (84, 24), (76, 24)]:
            d.tags((10, float(p[0])), (20, float(p[1])))
        d.tags((97, 0), (75, 0), (76, 1), (98, 0))
        d.tags((0, "HATCH"), (8, "HATCH")); d.point(10, (0, 0)); d.point(210, (0, 0, 1))
        d.tags((2, "ANSI31"), (70, 0), (71, 0), (91, 1), (92, 1), (93, 2),
               (72, 1), (10, 2.0), (20, 2.0), (11, 38.0), (21, 2.0),
               (72, 2), (10, 20.0), (20, 2.0), (40, 18.0), (50, 0.0), (51, 180.0), (73, 1),
               (97, 0), (75, 0), (76, 1), (52, 0.0), (41, 1.0), (77, 0), (78, 1),
               (53, 45.0), (43, 0.0), (44, 0.0), (45, -2.2450640303), (46, 2.2450640303),
               (79, 0), (98, 0))
    # The sheet: a frame and a title on paper space.
    for a, b in [((0, 0), (420, 0)), ((420, 0), (420, 297)), ((420, 297), (0, 297)), ((0, 297), (0, 0))]:
        d.tags((0, "LINE"), (67, 1), (8, "SHEET")); d.point(10, a); d.point(11, b)
    d.tags((0, "TEXT"), (67, 1), (8, "SHEET")); d.point(10, (300, 10)); d.tags((40, 5.0), (1, "Floor plan 1:100"))
    d.tags((0, "ENDSEC"), (0, "EOF"))
    return d.text()


def write(path, text):
    with open(path, "w", encoding="cp1252", newline="\r\n") as f:
        f.write(text)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    out = sys.argv[1]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    engine = sys.argv[2] if len(sys.argv) == 3 else os.path.join(root, "build/tests/engine/vz_dxf_convert")
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "floor-plan-r12.dxf"), floor_plan("AC1009"))
    print(os.path.join(out, "floor-plan-r12.dxf"))
    with tempfile.TemporaryDirectory() as tmp:
        short = os.path.join(tmp, "floor-plan-2000.dxf")
        write(short, floor_plan("AC1015"))
        p = subprocess.run([engine, "--release", "dxf2000", "--output", out, short],
                           capture_output=True, text=True)
        if p.returncode != 0:
            print(p.stdout + p.stderr, file=sys.stderr)
            return 1
    print(os.path.join(out, "floor-plan-2000.dxf"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
