#!/usr/bin/python3
"""Size of our DWG output against the corpus original of the same release, per file.

Every corpus DWG of the release is written again as DWG of that release by dwg_write_census;
prints one row per file (ratio, original bytes, ours, file) sorted by ratio, and a summary.
Usage: scripts/dwg_write_sizes.py [--build DIR] [--release 2004]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

VERSIONS = {"2004": "AC1018", "2000": "AC1015"}


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(here, "build"))
    p.add_argument("--release", default="2004", choices=sorted(VERSIONS))
    a = p.parse_args()
    corpus = os.path.join(os.path.dirname(here), "shared", "corpus")
    files = []
    with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as f:
        next(f)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if cols[1] == "dwg" and cols[2] == VERSIONS[a.release]:
                files.append(os.path.join(corpus, cols[0]))
    with tempfile.TemporaryDirectory() as out:
        tool = os.path.join(a.build, "src", "engine", "dwg", "dwg_write_census")
        subprocess.run([tool, "--release", a.release, "--out", out] + files,
                       capture_output=True, check=False)
        rows = []
        for n, path in enumerate(files, 1):
            ours = os.path.join(out, "%d.dwg" % n)
            if os.path.exists(ours):
                rows.append((os.path.getsize(ours) / os.path.getsize(path),
                             os.path.getsize(path), os.path.getsize(ours),
                             os.path.relpath(path, corpus)))
    if not rows:
        sys.exit("no output written")
    rows.sort()
    for ratio, orig, ours, rel in rows:
        print("%5.2f %9d %9d %s" % (ratio, orig, ours, rel))
    print("%d files; ratio median %.2f, min %.2f, max %.2f; above 1.5: %d; total %d -> %d bytes"
          % (len(rows), statistics.median(r[0] for r in rows), rows[0][0], rows[-1][0],
             sum(r[0] > 1.5 for r in rows), sum(r[1] for r in rows), sum(r[2] for r in rows)))


if __name__ == "__main__":
    main()
