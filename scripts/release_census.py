#!/usr/bin/env python3
"""Sums up, per release, what reading the corpus drawings and saving them again keeps:
records the reader left out (damaged data, types without a class) or kept only as data, and
per saved release (DXF 2018/2000/R14/R12, DWG 2000/R12) the records left out and the entities
converted to an older form. Progress on decoding shows as "all decoded" files rising.

    scripts/release_census.py [--tool build/src/engine/dwg/release_census] [--jobs 2]
                              [--corpus ../shared/corpus] [--json OUT.jsonl] [FILE...]

Without FILEs, every DWG and DXF file of the corpus's MANIFEST.tsv. Prints Markdown tables.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def corpus_files(corpus):
    files = []
    with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as f:
        next(f)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) > 1 and cols[1] in ("dwg", "dxf"):
                path = os.path.join(corpus, cols[0])
                if os.path.isfile(path):
                    files.append(path)
    return sorted(files)


def census(tool, chunk):
    """The tool's JSON lines for a list of files; a crash or hang costs only that chunk."""
    rows = []
    for path in chunk:
        try:
            p = subprocess.run([tool, path], capture_output=True, text=True, timeout=300)
            lines = [l for l in p.stdout.splitlines() if l.startswith("{")]
            if lines:
                rows.append(json.loads(lines[-1]))
            else:
                rows.append({"file": path, "error": f"exit {p.returncode}: {p.stderr.strip()[-200:]}"})
        except subprocess.TimeoutExpired:
            rows.append({"file": path, "error": "timed out after 300 s"})
    return rows


def top(counter, n=8):
    return ", ".join(f"{k} {v}" for k, v in counter.most_common(n)) or "-"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--tool", default=os.path.join(ROOT, "build/src/engine/dwg/release_census"))
    ap.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus"))
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--json", help="also write the per-file lines here")
    ap.add_argument("files", nargs="*")
    args = ap.parse_args()
    if not os.access(args.tool, os.X_OK):
        sys.exit(f"build the project first ({args.tool} missing)")
    files = args.files or corpus_files(args.corpus)
    if not files:
        sys.exit(f"no drawings found under {args.corpus}")
    chunks = [files[i::args.jobs * 8] for i in range(args.jobs * 8)]
    rows = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as ex:
        for part in ex.map(lambda c: census(args.tool, c), chunks):
            rows.extend(part)
    rows.sort(key=lambda r: r["file"])
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            for r in rows:
                f.write(json.dumps(r) + "\n")

    failed = [r for r in rows if "error" in r]
    read = collections.defaultdict(lambda: {"files": 0, "whole": 0, "entities": 0, "objects": 0,
                                            "kept": collections.Counter(), "damaged": 0,
                                            "proxies": collections.Counter(),
                                            "undecoded": 0})
    saves = collections.defaultdict(lambda: {"files": 0, "whole": 0, "left_out": 0,
                                             "converted": 0, "kinds": collections.Counter(),
                                             "errors": 0})
    for r in rows:
        if "error" in r:
            continue
        g = read[f"{r['format'].upper()} {r['release']}"]
        g["files"] += 1
        g["entities"] += r["entities"]
        g["objects"] += r["objects"]
        g["damaged"] += r["damaged"]
        g["undecoded"] += r["undecoded"]
        g["kept"].update(r["kept"])
        g["proxies"].update(r.get("proxies", {}))
        if not r["kept"] and not r["damaged"] and not r["undecoded"]:
            g["whole"] += 1
        for target, s in r["saves"].items():
            t = saves[target]
            t["files"] += 1
            if "error" in s:
                t["errors"] += 1
                continue
            t["left_out"] += s["left_out"]
            t["converted"] += s.get("converted", 0)
            t["kinds"].update(s["left_out_kinds"])
            if s["left_out"] == 0:
                t["whole"] += 1

    print(f"{len(rows)} drawings, {len(failed)} not read")
    for r in failed[:20]:
        print(f"  not read: {r['file']}: {r['error'][:160]}")
    print("\n## On reading (per source release)\n")
    print("| source | files | all decoded | entities | objects | kept as data | damaged | "
          "no class | carried as proxies | kinds kept as data (most first) |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---|")
    for key in sorted(read):
        g = read[key]
        print(f"| {key} | {g['files']} | {g['whole']} | {g['entities']} | {g['objects']} | "
              f"{sum(g['kept'].values())} | {g['damaged']} | {g['undecoded']} | "
              f"{sum(g['proxies'].values())} | {top(g['kept'])} |")
    proxies = collections.Counter()
    for g in read.values():
        proxies.update(g["proxies"])
    print(f"\nCarried as proxies (classes, most first): {top(proxies, 12)}")
    print("\n## On saving (per target release)\n")
    print("| target | files | nothing left out | records left out | converted to older forms | "
          "errors | kinds left out (most first) |")
    print("|---|---:|---:|---:|---:|---:|---|")
    for key in ("dxf2018", "dxf2000", "dxf14", "dxf12", "dwg2000", "dwg12"):
        if key not in saves:
            continue
        t = saves[key]
        print(f"| {key} | {t['files']} | {t['whole']} | {t['left_out']} | {t['converted']} | "
              f"{t['errors']} | {top(t['kinds'])} |")


if __name__ == "__main__":
    main()
