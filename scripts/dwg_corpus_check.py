#!/usr/bin/python3
"""Reads every DWG of the corpus into our drawing database (strict, then recovering), compares
each DWG that has a DXF twin with what our DXF reader finds in the twin (entities per type,
layers, blocks, layouts), converts every DWG to DXF 2000 with the converter, checks that each
output has one root dictionary and no reference to a record it does not hold, and has ezdxf
recover and audit each output. Prints failures by file and the pass counts per release."""
import argparse
import collections
import concurrent.futures
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dxf_structure  # noqa: E402


def twin_of(corpus, rel):
    """The DXF of the same drawing: same stem in the parallel dxf/ folder (or its _ascii form)."""
    stem = os.path.splitext(rel.replace("/dwg/", "/dxf/", 1))[0]
    for cand in (stem + ".dxf", stem + "_ascii.dxf"):
        if os.path.exists(os.path.join(corpus, cand)):
            return cand
    return None


def ezdxf_audit(path):
    try:
        import ezdxf  # noqa: F401
        from ezdxf import recover
        doc, auditor = recover.readfile(path)
        if auditor.has_errors:
            return [f"ezdxf recover: {e.message}" for e in auditor.errors[:3]]
        audit = doc.audit()
        if audit.has_errors:
            return [f"ezdxf audit: {e.message}" for e in audit.errors[:3]]
        return []
    except Exception as e:  # any exception is a rejection
        return [f"ezdxf: {type(e).__name__}: {str(e)[:200]}"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--report-tool", required=True)
    ap.add_argument("--cli", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--no-ezdxf", action="store_true")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()

    rows = []
    with open(os.path.join(args.corpus, "MANIFEST.tsv")) as f:
        next(f)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) > 2 and cols[1] == "dwg":
                rows.append((cols[0], cols[2]))
    if not rows:
        print("no DWG rows in " + os.path.join(args.corpus, "MANIFEST.tsv"), file=sys.stderr)
        return 2
    release_of = dict(rows)

    # Read and compare: one report line per DWG, then TWIN and difference lines.
    state, twin_diff, failures = {}, {}, collections.defaultdict(list)
    kept = {}  # entity kinds kept as data (not decoded) per file
    for i in range(0, len(rows), 100):
        cmd = [args.report_tool]
        for rel, _ in rows[i:i + 100]:
            twin = twin_of(args.corpus, rel)
            if twin:
                cmd += ["--twin", os.path.join(args.corpus, twin)]
            cmd.append(os.path.join(args.corpus, rel))
        out = subprocess.run(cmd, capture_output=True, text=True).stdout
        current = None
        for line in out.splitlines():
            cols = line.split("\t")
            if cols[0] == "KEPT":
                kept[current] = cols[1]
            elif cols[0] == "TWIN":
                twin_diff[current] = [] if cols[1] == "SAME" else [f"twin {cols[1].lower()}"]
            elif len(cols) >= 4 and cols[2].startswith(args.corpus):
                current = os.path.relpath(cols[2], args.corpus)
                state[current] = cols[1]
                if cols[1] != "OK":
                    failures[current].append(f"{cols[1].lower()}: {cols[4][:240]}")
            elif current in twin_diff:
                twin_diff[current].append(line)

    # Convert to DXF 2000, one output folder per source folder.
    by_dir = collections.defaultdict(list)
    for rel, _ in rows:
        if state.get(rel) in ("OK", "RECOVERED"):
            by_dir[os.path.dirname(rel)].append(rel)
    outputs = {}
    for i, (d, group) in enumerate(sorted(by_dir.items())):
        out_dir = os.path.join(args.work, str(i))
        os.makedirs(out_dir, exist_ok=True)
        sources = [os.path.join(args.corpus, g) for g in group]
        subprocess.run([args.cli, "--input-format", "dwg", "--target", "dxf", "--release",
                        "dxf2000", "--output", out_dir] + sources, capture_output=True, text=True)
        for g in group:
            outputs[g] = os.path.join(out_dir, os.path.splitext(os.path.basename(g))[0] + ".dxf")
    produced = {g: o for g, o in outputs.items() if os.path.exists(o)}
    audits = {}
    with concurrent.futures.ProcessPoolExecutor(args.jobs) as ex:
        structure = dict(zip(produced, ex.map(dxf_structure.faults, produced.values(),
                                              chunksize=4)))
        if not args.no_ezdxf:
            audits = dict(zip(produced, ex.map(ezdxf_audit, produced.values(), chunksize=4)))
    for g in outputs:
        if g not in produced:
            failures[g].append("no DXF written")
        failures[g] += structure.get(g, []) + audits.get(g, [])
    for g, diff in twin_diff.items():
        if diff:
            failures[g] += ["twin: " + x for x in diff[1:] or diff]

    per = collections.defaultdict(lambda: collections.Counter())
    for rel, release in rows:
        c = per[release]
        c["files"] += 1
        s = state.get(rel, "FAIL")
        c[s.lower()] += 1
        if rel in twin_diff:
            c["twins"] += 1
            c["twins_same"] += not twin_diff[rel]
            c["twins_decoded"] += not twin_diff[rel] and rel not in kept
        if rel in produced:
            c["converted"] += 1
            c["ezdxf_ok"] += not audits.get(rel) and not args.no_ezdxf
            c["structure_ok"] += not structure.get(rel)
    for rel in sorted(set(failures) | set(kept)):
        if failures[rel] or rel in kept:
            print(f"{rel}:")
            for x in failures[rel][:12]:
                print(f"    {x}")
            if rel in kept:
                print(f"    kept as data, not decoded: {kept[rel]}")
    # twins-same counts entities kept as data; twins-decoded only twins without any.
    print("release  files  open  recovered  failed  twins-same/decoded/twins  "
          "ezdxf-accepted/converted  one-root-no-dangling/converted")
    bad = 0
    for release in sorted(per):
        c = per[release]
        print(f"{release:8} {c['files']:5} {c['ok']:5} {c['recovered']:10} {c['fail']:7} "
              f"{c['twins_same']:10}/{c['twins_decoded']}/{c['twins']:<10} "
              f"{c['ezdxf_ok']:14}/{c['converted']:<10} {c['structure_ok']:20}/{c['converted']}")
        # Every release of the corpus (R1.4 on) must load; each written DXF must satisfy ezdxf.
        if c["fail"]:
            bad += c["fail"]
        if not args.no_ezdxf:
            bad += c["converted"] - c["ezdxf_ok"]
        bad += c["converted"] - c["structure_ok"]
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
