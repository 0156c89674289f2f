#!/usr/bin/env python3
"""Writes a DXF 2000 drawing of N LINE entities on a few layers, for the large-drawing bench.

    make_lines.py N OUT.dxf [mixed|runs]

The lines form a deterministic grid of short strokes, so that every byte of the output is
the same for the same N. Nothing is randomised. "mixed" (the default): each line has another
colour and layer than the one before (no two neighbours share a pen). "runs": lines take
their layer's colour and the layer changes every 1000 lines, as in survey or contour
drawings, where a layer's entities come together.
"""
import sys


def main() -> int:
    if len(sys.argv) not in (3, 4) or (len(sys.argv) == 4 and sys.argv[3] not in ("mixed", "runs")):
        print(__doc__, file=sys.stderr)
        return 2
    runs = len(sys.argv) == 4 and sys.argv[3] == "runs"
    n = int(sys.argv[1])
    out_path = sys.argv[2]
    layers = ["0", "WALLS", "PIPES", "CONTOURS"]
    side = max(1, int(n ** 0.5))
    with open(out_path, "w", encoding="ascii", newline="\r\n") as f:
        w = f.write
        w("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n%X\n" % (n + 0x100))
        w("9\n$EXTMIN\n10\n0.0\n20\n0.0\n30\n0.0\n")
        w("9\n$EXTMAX\n10\n%d.0\n20\n%d.0\n30\n0.0\n0\nENDSEC\n" % (side * 10, side * 10))
        w("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n5\n2\n330\n0\n100\nAcDbSymbolTable\n70\n%d\n"
          % len(layers))
        for i, name in enumerate(layers):
            w("0\nLAYER\n5\n%X\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n"
              "2\n%s\n70\n0\n62\n%d\n6\nCONTINUOUS\n" % (0x10 + i, name, i + 1))
        w("0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n")
        handle = 0x100
        for i in range(n):
            x = (i % side) * 10.0
            y = (i // side) * 10.0
            x1 = x + 7.5 + (i % 3)
            y1 = y + 2.25 * (i % 4)
            if runs:
                pen = "8\n%s\n" % layers[i // 1000 % 4]
            else:
                pen = "8\n%s\n62\n%d\n" % (layers[i % 4], 1 + i % 7)
            w("0\nLINE\n5\n%X\n330\n1F\n100\nAcDbEntity\n%s100\nAcDbLine\n"
              "10\n%.4f\n20\n%.4f\n30\n0.0\n11\n%.4f\n21\n%.4f\n31\n0.0\n"
              % (handle + i, pen, x, y, x1, y1))
        w("0\nENDSEC\n0\nEOF\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
