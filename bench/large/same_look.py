#!/usr/bin/env python3
"""Compares the look of two sets of plots (PDF, PNG) made by two builds from the same
drawings, for changes that may alter bytes but must not alter what is seen: files with the
same bytes are counted as such; other PDFs are rendered with pdftoppm, PNGs are read as they
are, and the pictures compared pixel by pixel and by ink (pixels that are not white paper)
with a one-pixel tolerance, the measure scripts/release_look_check.py uses.

    bench/large/same_look.py OLD_DIR NEW_DIR [--dpi 50] [--threshold 0.001]

Prints a summary and every file whose ink differs above the threshold.
"""
import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image


def ink(img):
    return (np.asarray(img.convert("RGB"), dtype=np.int16) < 245).any(axis=2)


def dilate(mask):
    out = mask.copy()
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            out |= np.roll(np.roll(mask, dy, axis=0), dx, axis=1)
    return out


def pages(path, dpi, work, tag):
    if path.lower().endswith(".png"):
        return [Image.open(path)]
    prefix = os.path.join(work, tag)
    subprocess.run(["pdftoppm", "-r", str(dpi), "-png", path, prefix],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    names = sorted(n for n in os.listdir(work) if n.startswith(tag + "-"))
    imgs = [Image.open(os.path.join(work, n)) for n in names]
    for img in imgs:
        img.load()
    for n in names:
        os.remove(os.path.join(work, n))
    return imgs


def compare(old, new, dpi):
    """-> (pixel-identical, share of ink pixels off by more than one pixel)"""
    with tempfile.TemporaryDirectory() as work:
        a, b = pages(old, dpi, work, "old"), pages(new, dpi, work, "new")
    if len(a) != len(b):
        return False, 1.0
    same, worst = True, 0.0
    for x, y in zip(a, b):
        if x.size != y.size:
            return False, 1.0
        if not np.array_equal(np.asarray(x.convert("RGB")), np.asarray(y.convert("RGB"))):
            same = False
        ia, ib = ink(x), ink(y)
        union = (ia | ib).sum()
        if union:
            worst = max(worst, float(((ia & ~dilate(ib)) | (ib & ~dilate(ia))).sum()) / union)
    return same, worst


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--dpi", type=int, default=50)
    ap.add_argument("--threshold", type=float, default=0.001)
    args = ap.parse_args()
    files = []
    for root, _, names in os.walk(args.old):
        for n in names:
            if n.lower().endswith((".pdf", ".png")):
                rel = os.path.relpath(os.path.join(root, n), args.old)
                files.append(rel)
    files.sort()
    counts = {"same bytes": 0, "same pixels": 0, "within tolerance": 0, "above": 0,
              "missing": 0}
    above = []
    worst = (0.0, "")
    for rel in files:
        a, b = os.path.join(args.old, rel), os.path.join(args.new, rel)
        if not os.path.exists(b):
            counts["missing"] += 1
            above.append((rel, "missing in NEW"))
            continue
        with open(a, "rb") as fa, open(b, "rb") as fb:
            if fa.read() == fb.read():
                counts["same bytes"] += 1
                continue
        same, share = compare(a, b, args.dpi)
        worst = max(worst, (share, rel))
        if same:
            counts["same pixels"] += 1
        elif share <= args.threshold:
            counts["within tolerance"] += 1
        else:
            counts["above"] += 1
            above.append((rel, f"{share:.4f} of ink off by more than a pixel"))
    print(f"{len(files)} plots: " + ", ".join(f"{k} {v}" for k, v in counts.items()))
    if worst[0] > 0:
        print(f"largest share of ink off by more than a pixel: {worst[0]:.5f} ({worst[1]})")
    for rel, why in above:
        print(f"  {rel}: {why}")
    return 1 if above else 0


if __name__ == "__main__":
    sys.exit(main())
