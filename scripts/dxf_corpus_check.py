#!/usr/bin/python3
"""Converts every DXF file of the given folders to each DXF release with the converter, reads
each output back with our reader and with ezdxf (recover + audit), and compares entity counts
per type, layers, blocks and layouts with the source after the release's conversions."""
import argparse
import collections
import concurrent.futures
import json
import os
import subprocess
import sys

RELEASES = ["dxf2007", "dxf2004", "dxf2000", "dxf14", "dxf12", "dxf10", "dxf9"]
# Release order as the engine numbers releases (R9 0, R10 1, R12 2, R13 3, R14 4, 2000 5, ...).
ORDER = {"dxf9": 0, "dxf10": 1, "dxf12": 2, "dxf14": 4, "dxf2000": 5, "dxf2004": 6, "dxf2007": 7}
# Kinds a release that cannot hold them gets as others (one or more per source entity).
# R12 and older draw a hatch as its pattern lines and solid fill in a block of its own.
CONVERTED_TO = {"LWPOLYLINE": {"POLYLINE"}, "ELLIPSE": {"POLYLINE"}, "SPLINE": {"POLYLINE"},
                "LEADER": {"POLYLINE"}, "HATCH": {"INSERT", "LINE", "SOLID", "POINT"},
                "MTEXT": {"TEXT"}, "ACAD_TABLE": {"INSERT"}, "ARC_DIMENSION": {"INSERT"},
                "LARGE_RADIAL_DIMENSION": {"INSERT"}, "HELIX": {"SPLINE"},
                "MULTILEADER": {"LEADER", "MTEXT", "INSERT"}, "MESH": {"POLYLINE"},
                "MLINE": {"LINE", "SOLID"}}
NOT_COMPARED = {"VERTEX", "SEQEND"}
# R12 viewports need view data as extended data; those of later releases are left out.
NOT_COMPARED_OLD = {"VIEWPORT"}


def is_space(name):
    n = name.lower()
    return n == "*model_space" or n.startswith("*paper_space")


def stats(tool, files):
    out = {}
    for i in range(0, len(files), 200):
        chunk = files[i:i + 200]
        p = subprocess.run([tool, "--stats"] + chunk, capture_output=True, text=True)
        for line in p.stdout.splitlines():
            try:
                rec = json.loads(line)
            except ValueError:
                continue
            out[rec["file"]] = rec
    return out


def expected_entities(src, release):
    level = ORDER[release]
    exp = collections.Counter()
    counts = src["entities"] if level >= 3 else src["main_entities"]
    for kind, n in counts.items():
        first = src["first_release"].get(kind, 3)
        # The data's own release (or a later one) keeps every kind; before R13 only its own.
        same_or_later = level >= src["release"] and level >= 3
        if kind not in NOT_COMPARED and (level >= first or same_or_later):
            exp[kind] += n
    if level < 3:  # releases before R13 have no invisibility flag: invisible entities go
        for kind, n in src.get("main_invisible", {}).items():
            if kind in exp:
                exp[kind] -= n
    return exp


def converted_to(kind, level):
    """Kinds the entities of `kind` become in a release of `level` that cannot hold them:
    before R13 the older forms are converted again (a helix's spline to a polyline, a
    multileader's leader and text to a polyline and texts)."""
    kinds = set()
    for k in CONVERTED_TO[kind]:
        if level < 3 and k in CONVERTED_TO and k != kind and k != "INSERT":
            kinds |= CONVERTED_TO[k]
        else:
            kinds.add(k)
    return kinds


def compare(src, got, release):
    problems = []
    level = ORDER[release]
    exp = expected_entities(src, release)
    counts = got["entities"] if level >= 3 else got["main_entities"]
    source = src["entities"] if level >= 3 else src["main_entities"]
    receiving = set()
    for k in source:
        if k in CONVERTED_TO and k not in exp:
            receiving |= converted_to(k, level)
    for kind in sorted(set(exp) | set(counts)):
        if kind in NOT_COMPARED or (level < 3 and kind in NOT_COMPARED_OLD):
            continue
        e, g = exp.get(kind, 0), counts.get(kind, 0)
        ok = g >= e if kind in receiving else g == e
        if not ok:
            problems.append(f"{kind}: expected {e}, got {g}")
    if set(src["layers"]) - set(got["layers"]):
        problems.append("layers lost: " + ", ".join(sorted(set(src["layers"]) - set(got["layers"]))[:5]))
    src_blocks = {b for b in src["blocks"] if not is_space(b)}
    got_blocks = {b for b in got["blocks"] if not is_space(b)}
    if src_blocks - got_blocks:
        problems.append("blocks lost: " + ", ".join(sorted(src_blocks - got_blocks)[:5]))
    if level >= 5 and src["layouts"] != got["layouts"]:
        problems.append(f"layouts {src['layouts']} became {got['layouts']}")
    return problems


def ezdxf_audit(path):
    """ezdxf's recover + audit of one file (run in a worker process): a list of problems."""
    import ezdxf  # noqa: F401  (Debian's python3-ezdxf, the independent reader)
    from ezdxf import recover
    try:
        doc, auditor = recover.readfile(path)
        audit = doc.audit()
    except Exception as e:  # any failure of the independent reader is a finding
        return [f"ezdxf: {type(e).__name__}: {e}"[:300]]
    errors = [str(e.message) for e in list(auditor.errors) + list(audit.errors)]
    return ["ezdxf: " + "; ".join(errors[:5])[:300]] if errors else []


def source_is_damaged(path):
    code = "import sys, ezdxf\nezdxf.readfile(sys.argv[1])\n"
    p = subprocess.run(["/usr/bin/python3", "-c", code, path], capture_output=True, timeout=300)
    return p.returncode != 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True, help="converter taking --release/--output/files")
    ap.add_argument("--cli-style", choices=["vuzuzavarid", "tool"], default="tool")
    ap.add_argument("--stats-tool", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--releases", default=",".join(RELEASES))
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--no-ezdxf", action="store_true")
    ap.add_argument("folders", nargs="+")
    args = ap.parse_args()

    files = []
    for folder in args.folders:
        for root, _, names in os.walk(folder):
            files += [os.path.join(root, n) for n in sorted(names) if n.lower().endswith(".dxf")]
    files.sort()
    if not files:
        print("no DXF files under " + " ".join(args.folders), file=sys.stderr)
        return 2
    src_stats = stats(args.stats_tool, files)
    unreadable = [f for f in files if "error" in src_stats.get(f, {"error": 1})]
    readable = [f for f in files if f not in unreadable]
    failures = collections.defaultdict(list)
    for f in unreadable:
        why = src_stats.get(f, {}).get("error", "no result")
        tag = "source damaged (ezdxf refuses it too)" if source_is_damaged(f) else "our reader fails"
        failures[f].append(f"{tag}: {why[:200]}")
    summary = {}
    by_dir = collections.defaultdict(list)
    for f in readable:
        by_dir[os.path.dirname(f)].append(f)
    for release in args.releases.split(","):
        out_files = {}
        for i, (d, group) in enumerate(sorted(by_dir.items())):
            out_dir = os.path.join(args.work, release, str(i))
            os.makedirs(out_dir, exist_ok=True)
            if args.cli_style == "vuzuzavarid":
                cmd = [args.cli, "--input-format", "dxf", "--target", "dxf", "--release", release,
                       "--output", out_dir] + group
            else:
                cmd = [args.cli, "--release", release, "--output", out_dir] + group
            subprocess.run(cmd, capture_output=True, text=True)
            for f in group:
                out_files[f] = os.path.join(out_dir, os.path.splitext(os.path.basename(f))[0] + ".dxf")
        produced = [o for o in out_files.values() if os.path.exists(o)]
        got_stats = stats(args.stats_tool, produced)
        audits = {}
        if not args.no_ezdxf:
            with concurrent.futures.ProcessPoolExecutor(args.jobs) as ex:
                audits = dict(zip(produced, ex.map(ezdxf_audit, produced, chunksize=8)))
        passed = 0
        for f, o in out_files.items():
            problems = []
            if not os.path.exists(o):
                problems.append("no output written")
            else:
                got = got_stats.get(o, {"error": "no result"})
                if "error" in got:
                    problems.append("our reader: " + got["error"][:200])
                else:
                    problems += compare(src_stats[f], got, release)
                problems += audits.get(o, [])
            if problems:
                failures[f].append(f"{release}: " + "; ".join(problems))
            else:
                passed += 1
        summary[release] = (passed, len(out_files) - passed)
    print(f"files: {len(files)} ({len(unreadable)} not readable as DXF)")
    for release, (ok, bad) in summary.items():
        print(f"{release:8s} pass {ok:5d}  fail {bad:5d}")
    reader_fails = 0
    for f in sorted(failures):
        for why in failures[f]:
            damaged = why.startswith("source damaged")
            reader_fails += why.startswith("our reader fails")
            print(f"{'DAMAGED' if damaged else 'FAIL'} {f}: {why}")
    return 1 if reader_fails or any(bad for _, bad in summary.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
