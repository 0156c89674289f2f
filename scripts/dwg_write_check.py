#!/usr/bin/python3
"""Checks the DWG writer on the corpus, per release.

For each release: every corpus DWG (R13 and later) and DXF drawing is written as DWG of the
release by dwg_write_census, which reads each output back with our strict reader and compares
its census with the DXF of the same release written from the same drawing. Each output is then
read by the independent reader (dwg2dxf); ezdxf recovers and audits its DXF, and its census
(entities per type, layers, layouts) must match ezdxf's census of the DXF of what our reader
reads from the same DWG. For DWG input of a newer release that reads without damaged or unknown
records, the DXF of the written DWG read back must hold every record of the DXF written
directly from the input with the same tags (kinds the DWG writer leaves out aside). The DWG
written again from what our reader reads back must read the same: the same DXF of the release
and the same layout records (which DXF of R13 and R14 does not hold). Failures
are listed by file; exits non-zero when any check fails.
"""
import argparse
import collections
import concurrent.futures
import os
import subprocess
import sys

import ezdxf
from ezdxf import recover

RELEASES = {"dwg2007": "2007", "dwg2004": "2004", "dwg2000": "2000", "dwg14": "14", "dwg13": "13"}

# Known differences of our own census, with the reason: reported, not failures.
KNOWN = {
    "ezdxf/dxf/integration_tests/data/ASCII_R12.dxf":
        "names outside the code page are stored as \\U+ sequences, which our DWG reader "
        "keeps as they are",
    "libredwg/dwg/2013/gh109_1.dwg": "as ASCII_R12.dxf",
    "libredwg/dxf/2013/gh109_1.dxf": "as ASCII_R12.dxf; proxy entities are left out",
    "ezdxf/dxf/integration_tests/data/Leica_Disto_S910.dxf":
        "block records whose blocks the DXF writer does not write",
    "ezdxf/dxf/integration_tests/data/r2000_blocks_with_no_names.dxf":
        "block records whose blocks have no names",
    "ezdxf/dxf/integration_tests/data/layout_missing_block_definition.dxf":
        "a layout without its block: the DWG keeps an empty paper space block",
    "libredwg/dxf/example_r14.dxf":
        "a block named \"*U\" is numbered on reading; a proxy entity is left out",
}


# Drawings whose DWG written again from the DWG read back reads differently, with the reason.
KNOWN_ROUND_TRIP = {
    "ezdxf/dxf/integration_tests/data/duplicate_handles.dxf":
        "records sharing a handle in the input are given new handles on each writing",
}


# Releases whose DXF via DWG of newer drawings is checked; for the others the count is only
# reported (DIMSTYLE and layout fields of 2000 and 2004 differ, not looked into yet).
VIA_DWG_CHECKED = {"dwg2007"}

# Known causes of a newer drawing's DXF via DWG differing from its direct DXF, by the first
# difference the census tool names: reported, not failures.
KNOWN_VIA_DWG = [
    (lambda d: d.split(" ")[0] in ("3DSOLID", "REGION", "BODY") and " 70=1 vs " in d,
     "binary modeler data is not kept by the reader: the solid is written without it"),
    (lambda d: d.startswith("HATCH ") and " 97=" in d,
     "the hatch's boundary references name records left out; their count goes with them"),
]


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


def explained(result):
    """Whether every census difference is an entity kind the writer reported left out."""
    left = {}
    for item in result[2].split()[1:]:
        kind, _, n = item.rpartition("=")
        left[kind] = int(n)
    for line in result[3]:
        words = line.split()
        if len(words) != 5 or words[0] != "entities" or words[3] != "vs":
            return False
        kind = words[1].rstrip(":")
        ours, dxf = int(words[2]), int(words[4])
        if not (ours < dxf and dxf - ours <= left.get(kind, 0)):
            return False
    return True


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


def independent_errors(bin_dir, dwg, out):
    """The independent reader's errors but those of known misreadings: it takes an MTEXT's
    background scale for a BL where files (the corpus originals too) hold a BD, and the
    background colour and transparency after it for garbage. Its verbose log shows where."""
    run = subprocess.run([os.path.join(bin_dir, "dwg2dxf"), "-v3", "-y", "-o", out, dwg],
                         capture_output=True, text=True, errors="replace", timeout=300)
    with open(dwg, "rb") as f:
        is_2007 = f.read(6) == b"AC1021"
    errors = []
    in_background = False
    in_proxy = False
    in_field = False
    for line in (run.stdout + run.stderr).splitlines():
        if line.startswith("bg_fill_scale"):
            in_background = True
        elif not (line.startswith("bg_fill") or line.startswith("ERROR")):
            in_background = False
        # It also reads a proxy record's data with the size of its graphics and runs past
        # the record (the graphics, class, version and ids it reads are right).
        if line.startswith("Add entity PROXY_ENTITY") or line.startswith("Add object PROXY_OBJECT"):
            in_proxy = True
        elif line.startswith("Next object:"):
            in_proxy = False
        # In 2007 files it reads FIELD values from the wrong place (child counts, value
        # types); the corpus's own 2007 files give the same errors.
        if line.startswith("Add "):
            in_field = is_2007 and line.startswith("Add object FIELD ")
        if ("ERROR" in line and not in_background and not in_proxy and not in_field and
                "Invalid num_pages 0, skip" not in line and
                not (is_2007 and "Invalid FIELD.num_childval" in line)):
            errors.append(line)
    return errors


# Releases whose DWG holds layout records that their DXF leaves out: the independent reader
# finds every layout of our DXF and may find more.
LAYOUTS_ONLY_IN_DWG = {"dwg14", "dwg13"}


def independent(args):
    bin_dir, dwg, ours, release = args
    out = dwg[:-4] + ".lr.dxf"
    try:
        run = subprocess.run([os.path.join(bin_dir, "dwg2dxf"), "-y", "-o", out, dwg],
                             capture_output=True, text=True, timeout=120)
    except subprocess.TimeoutExpired:
        return "dwg2dxf timed out"
    log = run.stdout + run.stderr
    # It reports each section without pages (2007 files hold one, unnamed) as an error; the
    # corpus's own 2007 files give the same, and it reads on. In 2007 files it also reads a
    # FIELD's count of child values from the wrong place (the corpus's testDWG2007.dwg gives
    # five such errors) and skips the record.
    with open(dwg, "rb") as f:
        is_2007 = f.read(6) == b"AC1021"
    errors = [line for line in log.splitlines()
              if "ERROR" in line and "Invalid num_pages 0, skip" not in line and
              not (is_2007 and "Invalid FIELD.num_childval" in line)]
    if errors:
        errors = independent_errors(bin_dir, dwg, out)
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
    # It does not decode tables: it reports "Unhandled Class entity ... ACAD_TABLE" and
    # leaves them out (of the corpus's own drawings too).
    unread = {t for t in ("ACAD_TABLE",)
              if any("Unhandled Class entity" in line and t in line for line in log.splitlines())}
    diffs = []
    for t in sorted(set(theirs[0]) | set(mine[0])):
        if t in unread and not theirs[0][t]:
            continue
        if theirs[0][t] != mine[0][t]:
            diffs.append("%s %d vs %d" % (t, theirs[0][t], mine[0][t]))
    if theirs[1] != mine[1]:
        diffs.append("layers differ: %s" % sorted(theirs[1] ^ mine[1])[:5])
    if theirs[2] != mine[2] and not (release in LAYOUTS_ONLY_IN_DWG and mine[2] <= theirs[2]):
        diffs.append("layouts differ: %s" % sorted(theirs[2] ^ mine[2])[:5])
    return "census: " + "; ".join(diffs) if diffs else None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--corpus", required=True)
    p.add_argument("--census-tool", required=True)
    p.add_argument("--libredwg", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--limit", type=int)
    p.add_argument("--only", help="a file listing the drawings to check (one path a line), "
                   "instead of every corpus drawing")
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("--sample", type=int, default=1,
                   help="check every Nth output with the independent reader")
    p.add_argument("--no-independent", action="store_true")
    p.add_argument("releases", nargs="*", default=list(RELEASES))
    a = p.parse_args()
    files = corpus_files(a.corpus, a.limit)
    if a.only:
        with open(a.only, encoding="utf-8") as f:
            wanted = {os.path.realpath(line.strip()) for line in f if line.strip()}
        files = [f for f in files if os.path.realpath(f) in wanted]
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
        round_trip = []
        via_dwg = {}  # n -> None when the same, else the first difference
        for line in lines:
            cols = line.split("\t")
            if cols[0] in ("DXFSAME", "DXFDIFF"):
                via_dwg[int(cols[1])] = None if cols[0] == "DXFSAME" else cols[2]
        for i, line in enumerate(lines):
            cols = line.split("\t")
            if cols[0] not in ("SAME", "DIFF", "FAIL"):
                continue
            detail = []
            for more in lines[i + 1:]:
                if more.split("\t")[0] in ("SAME", "DIFF", "FAIL"):
                    break
                if more.startswith("DXFSAME") or more.startswith("DXFDIFF"):
                    continue
                if more.startswith("ROUNDTRIP"):
                    round_trip.append(int(cols[1]))
                    continue
                detail.append(more)
            ours[int(cols[1])] = (cols[0], cols[2], cols[3], detail)
        read_fail = [n for n, r in ours.items() if r[0] == "FAIL"]
        census_diff = [n for n, r in ours.items() if r[0] == "DIFF" and not explained(r)]
        explained_n = sum(1 for r in ours.values() if r[0] == "DIFF" and explained(r))
        # Written again from what was read back, a DWG must read the same (the same DXF of the
        # release, the same layout records); but for the drawings known to change.
        notes = []
        for n in round_trip:
            rel = os.path.relpath(ours[n][1], a.corpus)
            if rel in KNOWN_ROUND_TRIP:
                notes.append((rel, "written again from the DWG read back: " +
                              KNOWN_ROUND_TRIP[rel]))
            else:
                failures.append((ours[n][1], "written again from the DWG read back: another "
                                 "DXF or other layout records"))
        unreadable = [n for n in read_fail if ours[n][2] == "left_out=0" and
                      ours[n][3] and ours[n][3][0].startswith(ours[n][1] + ":")]
        known = []
        for n in read_fail + census_diff:
            rel = os.path.relpath(ours[n][1], a.corpus)
            why = "ours %s: %s" % (ours[n][0], "; ".join(ours[n][3]))
            if n in unreadable:
                known.append((rel, "input not readable: " + ours[n][3][0]))
            elif rel in KNOWN:
                known.append((rel, KNOWN[rel]))
            else:
                failures.append((ours[n][1], why))
        for n, why in sorted(via_dwg.items()):
            if why is None or name not in VIA_DWG_CHECKED:
                continue
            rel = os.path.relpath(ours[n][1], a.corpus)
            first = why.split("; ", 1)[-1]
            reason = next((r for match, r in KNOWN_VIA_DWG if match(first)), None)
            if reason:
                known.append((rel, "via DWG: " + reason))
            else:
                failures.append((ours[n][1], "newer DWG -> DWG -> DXF differs from the direct "
                                 "DXF: " + why))
        jobs = [(a.libredwg, os.path.join(out, "%d.dwg" % n), os.path.join(out, "%d.back.dxf" % n),
                 name)
                for n, r in sorted(ours.items()) if r[0] != "FAIL" and n % a.sample == 0]
        if a.no_independent:
            jobs = []
        independent_fail = 0
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            for (job, result) in zip(jobs, pool.map(independent, jobs)):
                if result:
                    independent_fail += 1
                    n = int(os.path.basename(job[1])[:-4])
                    failures.append((ours[n][1], "independent: " + result))
        total = len(ours)
        same = sum(1 for r in ours.values() if r[0] == "SAME")
        print("%s: %d drawings; our strict reader: %d read, %d same census as the DXF, %d differ "
              "only by the kinds left out (counted in the row); independent reader + ezdxf: "
              "%d of %d accepted with the same census; written again from the DWG read back: "
              "%d of %d give the same DXF; newer fully decoded DWG via this DWG to DXF: %d of %d "
              "the same as the direct DXF"
              % (name, total, total - len(read_fail), same, explained_n,
                 len(jobs) - independent_fail, len(jobs),
                 total - len(read_fail) - len(round_trip), total - len(read_fail),
                 sum(1 for w in via_dwg.values() if w is None), len(via_dwg)))
        for path, why in sorted(failures):
            print("  FAIL %s: %s" % (os.path.relpath(path, a.corpus), why))
        for rel, why in sorted(known + notes):
            print("  known %s: %s" % (rel, why))
        failed += len(failures)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
