#!/usr/bin/python3
"""Checks the DWG writer on the corpus, per release.

For each release: every corpus DWG (R13 and later) and DXF drawing is written as DWG of the
release by dwg_write_census, which reads each output back with our strict reader and compares
its census with the DXF of the same release written from the same drawing. Each output is then
read by the independent reader (dwg2dxf); ezdxf recovers and audits its DXF, and its census
(entities per type, layers, layouts) must match ezdxf's census of the DXF of what our reader
reads from the same DWG. Failures are listed
by file; exits non-zero when any check fails.
"""
import argparse
import collections
import concurrent.futures
import os
import subprocess
import sys

import ezdxf
from ezdxf import recover

RELEASES = {"dwg2000": "2000", "dwg14": "14", "dwg13": "13"}


def corpus_files(corpus, limit=None):
    files = []
    with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as f:
        next(f)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            path, fmt, release = cols[0], cols[1], cols[2]
            if fmt == "dxf" or (fmt == "dwg" and release >= "AC1012" and release.startswith("AC10")):
                files.append(os.path.join(corpus, path))
    return files[:limit] if limit else files


def census(path):
    """ezdxf's census of a DXF: (entities per type, layers, layouts, audit errors)."""
    doc, auditor = recover.readfile(path)
    audit = doc.audit()
    errors = len(auditor.errors) + len(audit.errors)
    entities = collections.Counter()
    for block in doc.blocks:
        for e in block:
            entities[e.dxftype()] += 1
    layers = {layer.dxf.name.lower() for layer in doc.layers}
    layouts = {name.lower() for name in doc.layouts.names()}
    return entities, layers, layouts, errors


def independent(args):
    bin_dir, dwg, ours = args
    out = dwg[:-4] + ".lr.dxf"
    try:
        run = subprocess.run([os.path.join(bin_dir, "dwg2dxf"), "-y", "-o", out, dwg],
                             capture_output=True, text=True, timeout=120)
    except subprocess.TimeoutExpired:
        return "dwg2dxf timed out"
    log = run.stdout + run.stderr
    errors = [line for line in log.splitlines() if "ERROR" in line]
    if errors:
        return "dwg2dxf: " + errors[0].strip()
    if not os.path.exists(out):
        return "dwg2dxf wrote nothing"
    try:
        theirs = census(out)
        mine = census(ours)
    except Exception as e:  # noqa: BLE001 - any failure of ezdxf is a finding
        return "ezdxf: %s" % e
    if theirs[3]:
        return "ezdxf audit: %d errors" % theirs[3]
    diffs = []
    for t in sorted(set(theirs[0]) | set(mine[0])):
        if theirs[0][t] != mine[0][t]:
            diffs.append("%s %d vs %d" % (t, theirs[0][t], mine[0][t]))
    if theirs[1] != mine[1]:
        diffs.append("layers differ: %s" % sorted(theirs[1] ^ mine[1])[:5])
    if theirs[2] != mine[2]:
        diffs.append("layouts differ: %s" % sorted(theirs[2] ^ mine[2])[:5])
    return "census: " + "; ".join(diffs) if diffs else None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--corpus", required=True)
    p.add_argument("--census-tool", required=True)
    p.add_argument("--libredwg", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--limit", type=int)
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("releases", nargs="*", default=list(RELEASES))
    a = p.parse_args()
    files = corpus_files(a.corpus, a.limit)
    failed = 0
    for name in a.releases:
        if name not in RELEASES:
            sys.exit("unknown release %s (one of %s)" % (name, " ".join(RELEASES)))
        out = os.path.join(a.work, name)
        os.makedirs(out, exist_ok=True)
        run = subprocess.run([a.census_tool, "--release", RELEASES[name], "--out", out] + files,
                             capture_output=True, text=True)
        lines = run.stdout.splitlines()
        ours = {}
        failures = []
        for i, line in enumerate(lines):
            cols = line.split("\t")
            if cols[0] not in ("SAME", "DIFF", "FAIL"):
                continue
            detail = []
            for more in lines[i + 1:]:
                if more.split("\t")[0] in ("SAME", "DIFF", "FAIL"):
                    break
                detail.append(more)
            ours[int(cols[1])] = (cols[0], cols[2], cols[3], detail)
        read_fail = [n for n, r in ours.items() if r[0] == "FAIL"]
        census_diff = [n for n, r in ours.items() if r[0] == "DIFF"]
        for n in read_fail + census_diff:
            failures.append((ours[n][1], "ours %s: %s" % (ours[n][0], "; ".join(ours[n][3]))))
        jobs = [(a.libredwg, os.path.join(out, "%d.dwg" % n), os.path.join(out, "%d.back.dxf" % n))
                for n, r in sorted(ours.items()) if r[0] != "FAIL"]
        independent_fail = 0
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            for (job, result) in zip(jobs, pool.map(independent, jobs)):
                if result:
                    independent_fail += 1
                    n = int(os.path.basename(job[1])[:-4])
                    failures.append((ours[n][1], "independent: " + result))
        total = len(ours)
        same = sum(1 for r in ours.values() if r[0] == "SAME")
        print("%s: %d drawings; our strict reader: %d read, %d same census as the DXF; "
              "independent reader + ezdxf: %d of %d accepted with the same census"
              % (name, total, total - len(read_fail), same, len(jobs) - independent_fail,
                 len(jobs)))
        for path, why in sorted(failures):
            print("  FAIL %s: %s" % (os.path.relpath(path, a.corpus), why))
        failed += len(failures)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
