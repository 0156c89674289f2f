#!/usr/bin/env python3
"""Times ezdxf's drawing add-on (matplotlib backend) on DXF -> PDF and DXF -> PNG 800x600.

Usage: bench_plot_peers.py pdf|png OUT_DIR FILE...
prints "WALL_SECONDS CPU_SECONDS FILES FAILED" (imports not counted)
"""
import sys
import time
from pathlib import Path

import ezdxf
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from ezdxf import recover  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402


def convert(path, target, out_dir):
    try:
        doc = ezdxf.readfile(path)
    except ezdxf.DXFStructureError:
        doc, _ = recover.readfile(path)
    fig = plt.figure(figsize=(8, 6), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    Frontend(RenderContext(doc), MatplotlibBackend(ax)).draw_layout(doc.modelspace(), finalize=True)
    fig.savefig(Path(out_dir) / (Path(path).stem + "." + target), dpi=100)
    plt.close(fig)


def main():
    target, out_dir, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    failed = 0
    start = time.perf_counter()
    cpu = time.process_time()
    for f in files:
        try:
            convert(f, target, out_dir)
        except Exception:  # a drawing the add-on cannot draw counts, as a failure
            failed += 1
    print(f"{time.perf_counter() - start:.3f} {time.process_time() - cpu:.3f} {len(files)} {failed}")


if __name__ == "__main__":
    main()
