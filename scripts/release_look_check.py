#!/usr/bin/env python3
"""Plots corpus drawings before and after saving them in older releases and compares the
pictures: each drawing's model space is drawn with our plotter (vuzuzavarid-cli, PNG) from the
source and from its DXF 2000, R14 and R12 and DWG 2000, R14 and R12 saves, and the share of ink pixels
that differ, after a one-pixel tolerance, is measured. Drawings above the threshold are listed
with what the census of that save names as the cause (records left out, entities converted,
or neither: the drawing is framed or drawn differently).

    scripts/release_look_check.py [--count N] [--threshold 0.01] [--jobs 2] [--out DIR]
                                  [--releases dxf2000,dxf14,dxf12,dwg2000,dwg14,dwg12] [FILE...]

Without FILEs, COUNT drawings picked evenly from the corpus's DWG and DXF files (0: all).
Prints a Markdown summary per release and the list of drawings above the threshold. The
pictures stay in OUT/png/<source|release>/ for a look at what differs.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CLI = os.path.join(ROOT, "build/src/cli/vuzuzavarid-cli")
CENSUS = os.path.join(ROOT, "build/src/engine/dwg/release_census")


def corpus_files(corpus, count):
    files = []
    with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as f:
        next(f)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) > 3 and cols[1] in ("dwg", "dxf") and int(cols[3]) < 3_000_000:
                path = os.path.join(corpus, cols[0])
                if os.path.isfile(path):
                    files.append(path)
    files.sort()
    if count and len(files) > count:
        step = len(files) / count
        files = [files[int(i * step)] for i in range(count)]
    return files


def run_cli(args, jobs):
    subprocess.run([CLI, "--input-format", "dwg+dxf", "--jobs", str(jobs)] + args,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def ink(path):
    """Pixels that are not the white page."""
    img = np.asarray(Image.open(path).convert("RGB"), dtype=np.int16)
    return (img < 245).any(axis=2)


def dilate(mask):
    out = mask.copy()
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            out |= np.roll(np.roll(mask, dy, axis=0), dx, axis=1)
    return out


def difference(a_path, b_path):
    """Share of ink pixels of either picture with no ink of the other within one pixel, and
    whether the drawn extents moved (a change of framing rather than of content)."""
    a, b = ink(a_path), ink(b_path)
    if a.shape != b.shape:
        return 1.0, True
    differ = (a & ~dilate(b)) | (b & ~dilate(a))
    union = (a | b).sum()
    share = float(differ.sum()) / union if union else 0.0

    def box(m):
        ys, xs = np.nonzero(m)
        return (xs.min(), ys.min(), xs.max(), ys.max()) if len(xs) else None

    ba, bb = box(a), box(b)
    moved = ba is None or bb is None or max(abs(p - q) for p, q in zip(ba, bb)) > 3
    return share, moved


def cause(census, release, moved):
    if census is None:
        return "census unavailable"
    s = census.get("saves", {}).get(release, {})
    if "error" in s:
        return "save failed: " + s["error"][:120]
    parts = []
    kinds = s.get("left_out_kinds", {})
    if s.get("left_out"):
        named = ", ".join(f"{k} {v}" for k, v in sorted(kinds.items(), key=lambda kv: -kv[1])[:5])
        parts.append(f"left out {s['left_out']} records" + (f" ({named})" if named else ""))
    if s.get("converted"):
        parts.append(f"{s['converted']} converted to older forms")
    if moved:
        parts.append("drawn extents moved")
    return "; ".join(parts) or "drawn differently (no record left out or converted)"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus"))
    ap.add_argument("--count", type=int, default=120)
    ap.add_argument("--threshold", type=float, default=0.01)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--size", default="640x480")
    ap.add_argument("--releases", default="dxf2000,dxf14,dxf12,dwg2000,dwg14,dwg12")
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "release-look-check"))
    ap.add_argument("files", nargs="*")
    args = ap.parse_args()
    for tool in (CLI, CENSUS):
        if not os.access(tool, os.X_OK):
            sys.exit(f"build the project first ({tool} missing)")
    files = args.files or corpus_files(args.corpus, args.count)
    if not files:
        sys.exit("no drawings to check")
    width, height = args.size.split("x")
    releases = args.releases.split(",")

    shutil.rmtree(args.out, ignore_errors=True)
    src = os.path.join(args.out, "in")
    os.makedirs(src)
    names = []
    for i, f in enumerate(files, 1):
        name = f"{i:04d}_{os.path.basename(f)}"
        shutil.copyfile(f, os.path.join(src, name))
        names.append(name)
    plot = ["--target", "png", "--layout", "model", "--width", width, "--height", height]
    run_cli(plot + ["--output", os.path.join(args.out, "png", "source"), src], args.jobs)
    for r in releases:
        saved = os.path.join(args.out, r)
        run_cli(["--target", r[:3], "--release", r, "--output", saved, src], args.jobs)
        run_cli(plot + ["--output", os.path.join(args.out, "png", r), saved], args.jobs)

    censuses = {}
    table = {r: {"checked": 0, "pass": 0, "no_picture": 0} for r in releases}
    flagged = []
    for name, original in zip(names, files):
        stem = os.path.splitext(name)[0]
        before = os.path.join(args.out, "png", "source", stem + ".png")
        if not os.path.isfile(before):
            continue  # the source itself does not plot: nothing to compare with
        for r in releases:
            after = os.path.join(args.out, "png", r, stem + ".png")
            t = table[r]
            t["checked"] += 1
            if not os.path.isfile(after):
                t["no_picture"] += 1
                share, moved = 1.0, False
            else:
                share, moved = difference(before, after)
            if share <= args.threshold:
                t["pass"] += 1
                continue
            if original not in censuses:
                p = subprocess.run([CENSUS, original], capture_output=True, text=True)
                lines = [l for l in p.stdout.splitlines() if l.startswith("{")]
                censuses[original] = json.loads(lines[-1]) if lines else None
            why = "no picture of the save" if not os.path.isfile(after) else \
                cause(censuses[original], r, moved)
            flagged.append((r, share, os.path.relpath(original, args.corpus), why))

    print(f"{len(files)} drawings, threshold {args.threshold:.1%} of ink pixels "
          f"(one-pixel tolerance), {width}x{height} model space plots\n")
    print("| release | compared | within threshold | above | save not plotted |")
    print("|---|---:|---:|---:|---:|")
    for r in releases:
        t = table[r]
        print(f"| {r} | {t['checked']} | {t['pass']} | {t['checked'] - t['pass']} | "
              f"{t['no_picture']} |")
    print("\n| release | differing ink | drawing | cause |")
    print("|---|---:|---|---|")
    for r, share, path, why in sorted(flagged, key=lambda x: (x[0], -x[1])):
        print(f"| {r} | {share:.1%} | {path} | {why} |")


if __name__ == "__main__":
    main()
