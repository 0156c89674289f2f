#!/usr/bin/env python3
"""Reads a DXF drawing with ezdxf and saves it as DXF 2000: the peer's side of the
large-drawing bench.

    ezdxf_resave.py IN.dxf OUT.dxf
"""
import sys

import ezdxf


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    doc = ezdxf.readfile(sys.argv[1])
    doc.saveas(sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
