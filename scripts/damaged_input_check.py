#!/usr/bin/python3
"""Damaged copies of the corpus drawings converted by the command line, one process per file
and target under a time and a memory limit.

Each DWG, DXF and DWF file is cut at several points, has random bits flipped and a block of
bytes zeroed (fixed seed), and each copy is converted to DXF 2000, PDF and PNG. A conversion
passes when the process ends by itself within the time limit with exit status 0 or 1 (no
crash, no hang, no other status), and when a DXF output that holds fewer entities than the
output of the intact file has a row that says so (an error, objects left out, or a note of
damage). A DWF file whose import fails ends the run (exit status 3, with a message naming the
file), as the conversion run is specified to do; that is counted apart, not as a fault.
Prints the failures and the counts; exits non-zero when any conversion fails.
"""
import argparse
import collections
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile

FORMATS = {".dwg": "dwg", ".dxf": "dxf", ".dwf": "dwf"}
TARGETS = [("dxf", ["--target", "dxf", "--release", "dxf2000"], ".dxf"),
           ("pdf", ["--target", "pdf"], ".pdf"),
           ("png", ["--target", "png", "--width", "320", "--height", "240"], ".png")]


def corpus_files(corpus):
    out = []
    for d, _, files in os.walk(corpus):
        for f in files:
            ext = os.path.splitext(f)[1].lower()
            if ext in FORMATS and ext == os.path.splitext(f)[1]:
                out.append(os.path.join(d, f))
    return sorted(out)


def mutations(data, rng):
    """(name, bytes) of the damaged copies of one file."""
    n = len(data)
    out = []
    for frac in (0.1, 0.5, 0.9, 0.999):
        cut = max(1, int(n * frac))
        if cut < n:
            out.append((f"cut{int(frac * 1000)}", data[:cut]))
    flipped = bytearray(data)
    for _ in range(max(1, min(64, n // 512))):
        i = rng.randrange(n)
        flipped[i] ^= 1 << rng.randrange(8)
    out.append(("flips", bytes(flipped)))
    size = min(4096, max(1, n // 8))
    at = rng.randrange(max(1, n - size))
    out.append(("zeroed", data[:at] + b"\0" * size + data[at + size:]))
    return out


def count_dxf_entities(path):
    """Entities of model and paper space in a DXF we wrote (ASCII): records of the ENTITIES
    section plus those of the *Model_Space/*Paper_Space blocks."""
    try:
        with open(path, "rb") as f:
            lines = f.read().decode("latin-1").splitlines()
    except OSError:
        return None
    count = 0
    section = None
    block = None
    i = 0
    while i + 1 < len(lines):
        code, value = lines[i].strip(), lines[i + 1].strip()
        i += 2
        if code == "2" and section == "?":
            section = value
            continue
        if code != "0":
            if code == "2" and block == "?":
                block = value
            continue
        if value == "SECTION":
            section = "?"
        elif value == "ENDSEC":
            section = None
        elif section == "BLOCKS" and value == "BLOCK":
            block = "?"
        elif section == "BLOCKS" and value == "ENDBLK":
            block = None
        elif value in ("VERTEX", "SEQEND", "ATTRIB"):
            continue
        elif section == "ENTITIES":
            count += 1
        elif section == "BLOCKS" and block and block.upper().startswith(("*MODEL_SPACE",
                                                                         "*PAPER_SPACE")):
            count += 1
    return count


def convert(cli, src, fmt, target, out_dir, timeout, memory_kb):
    name, args, ext = target
    os.makedirs(out_dir, exist_ok=True)
    cmd = (f"ulimit -v {memory_kb}; exec timeout -k 5 {timeout} "
           + " ".join(_q(x) for x in [cli, "--input-format", fmt] + args
                      + ["--output", out_dir, src]))
    p = subprocess.run(["bash", "-c", cmd], capture_output=True, text=True, errors="replace")
    rows = [line for line in p.stdout.splitlines() if line.startswith(src + ":")]
    row = rows[0][len(src) + 1:].strip() if rows else ""
    out = os.path.join(out_dir, os.path.splitext(os.path.basename(src))[0] + ext)
    return p.returncode, row, out, p.stderr[-2000:]


def _q(s):
    return "'" + s.replace("'", "'\\''") + "'"


def says_loss(row):
    return row.startswith("ERROR") or bool(re.search(r"left out|ends early|unreadable", row))


def check_file(job):
    cli, src, work, timeout, memory_kb, seed = job
    ext = os.path.splitext(src)[1]
    fmt = FORMATS[ext]
    rng = random.Random(f"{seed}:{os.path.basename(src)}")
    with open(src, "rb") as f:
        data = f.read()
    results = []
    base_dir = tempfile.mkdtemp(dir=work)
    # The intact file's DXF output gives the entity count a damaged copy is compared with.
    rc, row, out, _ = convert(cli, src, fmt, TARGETS[0], os.path.join(base_dir, "intact"),
                              timeout, memory_kb)
    intact = count_dxf_entities(out) if rc == 0 and os.path.exists(out) else None
    for mname, mdata in mutations(data, rng):
        mdir = os.path.join(base_dir, mname)
        os.makedirs(mdir, exist_ok=True)
        copy = os.path.join(mdir, os.path.basename(src))
        with open(copy, "wb") as f:
            f.write(mdata)
        for target in TARGETS:
            rc, row, out, err = convert(cli, copy, fmt, target, os.path.join(mdir, target[0]),
                                        timeout, memory_kb)
            fault = None
            if rc == 124 or rc == 137:
                fault = "time limit"
            elif rc < 0 or rc >= 128:
                fault = f"signal {rc - 128 if rc >= 128 else -rc}"
            elif rc == 3 and fmt == "dwf" and copy in err:
                fault = None  # an import failure ends the run, naming the file
            elif rc not in (0, 1):
                fault = f"exit {rc}: {err.strip()[-200:]}"
            elif target[0] == "dxf" and rc == 0 and intact is not None and os.path.exists(out):
                got = count_dxf_entities(out)
                if got is not None and got < intact and not says_loss(row):
                    fault = f"silent loss: {got} of {intact} entities, row \"{row}\""
            results.append((src, mname, target[0], rc, row, fault))
    subprocess.run(["rm", "-rf", base_dir])
    return results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--work", default=None)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--timeout", type=int, default=60, help="seconds per conversion")
    ap.add_argument("--memory-mb", type=int, default=3072, help="address space per conversion")
    ap.add_argument("--seed", default="20261217")
    ap.add_argument("--every", type=int, default=1,
                    help="take every Nth file of each format (a short run)")
    args = ap.parse_args()
    files = corpus_files(args.corpus)
    by_fmt = collections.defaultdict(list)
    for f in files:
        by_fmt[FORMATS[os.path.splitext(f)[1]]].append(f)
    chosen = []
    for fmt in sorted(by_fmt):
        chosen += by_fmt[fmt][::args.every]
    work = args.work or tempfile.mkdtemp(prefix="vz-damaged-")
    jobs = [(args.cli, f, work, args.timeout, args.memory_mb * 1024, args.seed) for f in chosen]
    results = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as ex:
        for r in ex.map(check_file, jobs):
            results += r
    per = collections.defaultdict(collections.Counter)
    faults = []
    for src, mname, target, rc, row, fault in results:
        fmt = FORMATS[os.path.splitext(src)[1]]
        c = per[(fmt, target)]
        c["runs"] += 1
        c["exit0"] += rc == 0
        c["exit1"] += rc == 1
        c["run_ended"] += rc == 3 and not fault
        c["noted"] += rc == 0 and says_loss(row)
        if fault:
            c["faults"] += 1
            faults.append(f"{os.path.relpath(src, args.corpus)} [{mname} -> {target}]: {fault}")
    for f in faults:
        print(f)
    print(f"files {len(chosen)}, conversions {len(results)}")
    print("input target   runs  done  done-with-note  error  run-ended  faults")
    for (fmt, target), c in sorted(per.items()):
        print(f"{fmt:5} {target:6} {c['runs']:6} {c['exit0']:5} {c['noted']:15} "
              f"{c['exit1']:6} {c['run_ended']:10} {c['faults']:7}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
