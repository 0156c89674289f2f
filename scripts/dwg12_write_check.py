#!/usr/bin/python3
"""Saves every corpus DWG and DXF drawing as DWG R12 and as DXF R12 with the converter, then
checks each DWG written: (a) our strict reader opens it with the same census as the DXF R12
written from the same drawing (entities per kind in model space, paper space and each block;
layers and blocks), (b) the independent reader (dwg2dxf) converts it without ERROR lines, and
ezdxf recovers and audits that DXF without errors and finds the census ezdxf finds in our
DXF R12. Prints failures by file and pass counts; exits non-zero when any file fails."""
import argparse
import collections
import concurrent.futures
import os
import re
import subprocess
import sys


def manifest(corpus, limit_per_release):
    rows, per = [], collections.Counter()
    with open(os.path.join(corpus, "MANIFEST.tsv")) as f:
        next(f)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 3 or cols[1] not in ("dwg", "dxf"):
                continue
            key = (cols[1], cols[2])
            if limit_per_release and per[key] >= limit_per_release:
                continue
            per[key] += 1
            rows.append((cols[0], cols[1], cols[2]))
    return rows


def convert(cli, corpus, files, fmt, target, release, out):
    """Runs the converter over `files` (relative to the corpus); returns {rel: row state}."""
    os.makedirs(out, exist_ok=True)
    lst = os.path.join(out, "list.txt")
    with open(lst, "w") as f:
        for rel in files:
            f.write(os.path.join(corpus, rel) + "\n")
        # An anchor keeps the shared folder at the corpus root whatever files are listed.
    cmd = [cli, "--input-format", fmt, "--target", target, "--release", release,
           "--output", out, "--preserve-structure", "--no-preserve-date", "--list", lst,
           "--jobs", "2"]
    res = subprocess.run(cmd, capture_output=True, text=True, errors="replace")
    states = {}
    for line in res.stdout.splitlines():
        for rel in files:
            p = os.path.join(corpus, rel)
            if line.startswith(p + ":"):
                states[rel] = line[len(p) + 1:].strip()
    return states


def left_out_of(state):
    """Objects a row says were left out ("Done (12 objects left out: ...)", "1 object ...")."""
    found = re.search(r"(\d+) objects? left out", state)
    return int(found.group(1)) if found else 0


def output_of(out, rel, common, ext):
    stem = os.path.splitext(os.path.relpath(rel, common))[0]
    return os.path.join(out, stem + ext)


def ezdxf_census(path):
    """(errors, census) of a DXF file as ezdxf sees it."""
    try:
        from ezdxf import recover
        doc, auditor = recover.readfile(path)
        errors = [f"ezdxf recover: {e.message}" for e in auditor.errors[:3]]
        audit = doc.audit()
        errors += [f"ezdxf audit: {e.message}" for e in audit.errors[:3]]
    except Exception as e:  # any exception is a rejection
        return [f"ezdxf: {type(e).__name__}: {str(e)[:200]}"], {}
    c = collections.Counter()
    # Model and paper space are counted together: the independent reader places every entity
    # whose record has the extra flag byte (extended data) in paper space, also in drawings
    # saved by other programs (cad-format-dwg-ac1009/.../CIRCLE3.DWG read directly).
    for name in doc.layout_names():
        for e in doc.layout(name):
            c["space " + e.dxftype()] += 1
            if e.dxftype() == "POLYLINE" and e.is_poly_face_mesh:
                c["polyface meshes"] += 1
    for b in doc.blocks:
        n = b.name.upper()[:31]
        if n.startswith("*MODEL_SPACE") or n.startswith("*PAPER_SPACE"):
            continue
        if n.startswith("*"):
            n = n.rstrip("0123456789")  # anonymous blocks: readers number them
        c["block " + n] += 1
        for e in b:
            c["block " + n + " " + e.dxftype()] += 1
    for layer in doc.layers:
        c["layer " + layer.dxf.name.upper()[:31]] += 1
    return errors, c


def independent(bin_dir, dwg, ours_dxf, work, left_out):
    """Problems found by the independent reader and ezdxf for one written DWG."""
    out = os.path.join(work, os.path.basename(dwg) + f".{os.getpid()}.{abs(hash(dwg))}.dxf")
    try:
        res = subprocess.run([os.path.join(bin_dir, "dwg2dxf"), "-y", "-o", out, dwg],
                             capture_output=True, text=True, errors="replace", timeout=120)
    except subprocess.TimeoutExpired:
        return ["dwg2dxf: timed out"]
    text = res.stdout + res.stderr
    problems = [f"dwg2dxf: {l.strip()[:160]}" for l in text.splitlines() if "ERROR" in l][:3]
    _, ours = ezdxf_census(ours_dxf)
    if problems and ours.get("polyface meshes"):
        problems.append("(the drawing has polyface meshes, whose face records the "
                        "independent reader misreads)")
    if not os.path.exists(out):
        return problems + ["dwg2dxf wrote no DXF"]
    errors, theirs = ezdxf_census(out)
    os.remove(out)
    problems += errors
    missing = 0
    for k in sorted(set(theirs) | set(ours)):
        if k == "polyface meshes":
            continue
        a, b = theirs.get(k, 0), ours.get(k, 0)
        if a == b:
            continue
        if k.startswith("layer ") and a == 1 and b == 0:
            continue  # a layer only entities name: R12 DWG entities refer to table records
        if not k.startswith("layer ") and k.count(" ") >= 1 and a < b and not (
                k.startswith("block ") and k.count(" ") == 1):
            missing += b - a
            continue
        problems.append(f"census {k}: dwg2dxf {a}, our dxf {b}")
        if len(problems) > 6:
            break
    # The row also counts what the DXF R12 save drops without a word (kinds R12 lacks,
    # other layouts), so it may say more than the census misses, never less.
    if missing > left_out:
        problems.append(f"{missing} entities fewer than in our DXF, the row says {left_out} "
                        "left out")
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--cli", required=True)
    ap.add_argument("--census", required=True)
    ap.add_argument("--libredwg", default="")
    ap.add_argument("--work", required=True)
    ap.add_argument("--limit", type=int, default=0, help="files per format and release")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()

    rows = manifest(args.corpus, args.limit)
    failures = collections.defaultdict(list)
    passed = collections.Counter()
    total = collections.Counter()
    checks = []  # (rel, release, written dwg, our dxf)
    left_out = {}  # objects the DWG R12 save left out beyond what the DXF R12 save did
    for fmt in ("dwg", "dxf"):
        files = [r[0] for r in rows if r[1] == fmt]
        common = os.path.commonpath([os.path.dirname(f) for f in files]) if files else ""
        out_dwg = os.path.join(args.work, fmt + "-as-dwg12")
        out_dxf = os.path.join(args.work, fmt + "-as-dxf12")
        dwg_states = convert(args.cli, args.corpus, files, fmt, "dwg", "dwg12", out_dwg)
        dxf_states = convert(args.cli, args.corpus, files, fmt, "dxf", "dxf12", out_dxf)
        for rel, _, release in (r for r in rows if r[1] == fmt):
            total[fmt] += 1
            d_state, x_state = dwg_states.get(rel, "no row"), dxf_states.get(rel, "no row")
            if not x_state.startswith("Done"):
                # The drawing does not open: nothing to compare (the DXF row shares the cause).
                if not d_state.startswith("Done"):
                    passed[fmt + " not opened"] += 1
                else:
                    failures[rel].append(f"dxf12 row: {x_state}")
                continue
            if not d_state.startswith("Done"):
                failures[rel].append(f"dwg12 row: {d_state}")
                continue
            dwg = output_of(out_dwg, rel, common, ".dwg")
            dxf = output_of(out_dxf, rel, common, ".dxf")
            if not os.path.exists(dwg) or not os.path.exists(dxf):
                failures[rel].append("output missing")
                continue
            checks.append((rel, fmt, dwg, dxf))
            left_out[rel] = left_out_of(d_state) - left_out_of(x_state)

    # (a) our reader: census of the DWG against our DXF R12. Layers only entities name are
    # added to the DWG's table; entities the save left out are counted in its row.
    for i in range(0, len(checks), 50):
        batch = checks[i:i + 50]
        cmd = [args.census]
        for _, _, dwg, dxf in batch:
            cmd += [dwg, dxf]
        out = subprocess.run(cmd, capture_output=True, text=True, errors="replace").stdout
        by_dwg = {c[2]: c[0] for c in batch}
        current, diffs = None, collections.defaultdict(list)
        for line in out.splitlines():
            cols = line.split("\t")
            if cols[0] in ("SAME", "DIFF", "FAIL") and len(cols) >= 2:
                current = by_dwg.get(cols[1])
                if cols[0] == "FAIL":
                    failures[current].append("our reader: " + " ".join(cols[2:])[:240])
            elif current and line.startswith("  "):
                diffs[current].append(line.strip())
        for rel, lines in diffs.items():
            missing, kept = 0, []
            for d in lines:
                key, counts = d.rsplit(": dwg ", 1)
                a, b = (int(x) for x in counts.split(", dxf "))
                if key.startswith("layer ") and a == 1 and b == 0:
                    continue
                if not key.startswith("layer ") and key.count(" ") >= 1 and a < b and not (
                        key.startswith("block ") and key.count(" ") == 1):
                    # Children (vertices, attributes, SEQEND) go with their owner's count.
                    if key.split(" ")[-1] not in ("VERTEX", "ATTRIB", "SEQEND"):
                        missing += b - a
                    continue
                kept.append(d)
            if missing > left_out[rel]:
                kept.append(f"{missing} entities fewer than in our DXF R12, the row says "
                            f"{left_out[rel]} left out")
            if kept:
                failures[rel].append("our reader's census differs:")
                failures[rel].extend(kept[:7])

    # (b) the independent reader and ezdxf.
    if args.libredwg:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = {pool.submit(independent, args.libredwg, dwg, dxf, args.work,
                                   left_out[rel]): rel
                       for rel, _, dwg, dxf in checks}
            for fut in concurrent.futures.as_completed(futures):
                for p in fut.result():
                    failures[futures[fut]].append(p)

    for rel, fmt, _, _ in checks:
        if not failures.get(rel):
            passed[fmt] += 1
    print("FAILURES")
    for rel in sorted(k for k, v in failures.items() if v):
        print(f"{rel}")
        for p in failures[rel][:8]:
            print(f"    {p}")
    polyface = sum(1 for v in failures.values() if any("polyface meshes" in p for p in v))
    print("SUMMARY")
    print(f"failing files with polyface meshes (independent reader): {polyface}")
    for fmt in ("dwg", "dxf"):
        print(f"{fmt}: {passed[fmt]} of {total[fmt]} written as DWG R12 passed "
              f"({passed[fmt + ' not opened']} do not open at all)")
    print(f"checked by the independent reader: {'yes' if args.libredwg else 'no'}")
    return 1 if any(failures.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
