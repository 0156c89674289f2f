#!/usr/bin/env python3
"""Start-up cost of one process per file, ours and LibreDWG's dwg2dxf side by side in one run:
`--version` alone, every DWG of releases R13 to 2018 in the corpus converted to DXF by a
process of its own, and the small ones of those converted by ours and the peer in turn. Prints wall time and CPU time (user + system of the children), as the
machine may be shared.

    startup_peers.py CLI DWG2DXF CORPUS [LIMIT]
"""
import csv
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

# Files up to this size count as small: their conversion is mostly the start of a process.
SMALL_BYTES = 64 * 1024
ROUNDS = 5
RELEASES = {"AC1012", "AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"}


def measure(commands, prepare=None):
    """Runs the commands one after another; returns (wall seconds, CPU seconds)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    for command in commands:
        if prepare:
            prepare()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def row(what, ours, peer, count):
    print(f"{what:<40} ours {ours[0]:7.2f} s wall {ours[1]:7.2f} s CPU | "
          f"peer {peer[0]:7.2f} s wall {peer[1]:7.2f} s CPU | "
          f"ours/peer wall {ours[0] / peer[0]:5.2f} CPU {ours[1] / peer[1]:5.2f} "
          f"({1000 * ours[0] / count:.1f} vs {1000 * peer[0] / count:.1f} ms a process)")


def interleaved(pairs, rounds, prepare):
    """Runs each (ours, peer) command pair `rounds` times, ours and the peer's alternately, so
    that both meet the same load; returns ((wall, CPU) of ours, (wall, CPU) of the peer)."""
    totals = {0: [0.0, 0.0], 1: [0.0, 0.0]}
    for _ in range(rounds):
        for pair in pairs:
            for side in (0, 1):
                wall, cpu = measure([pair[side]], prepare)
                totals[side][0] += wall
                totals[side][1] += cpu
    return tuple(totals[0]), tuple(totals[1])


def main():
    cli, dwg2dxf, corpus = sys.argv[1:4]
    limit = int(sys.argv[4]) if len(sys.argv) > 4 else None
    with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as f:
        files = [os.path.join(corpus, r["file"]) for r in csv.DictReader(f, delimiter="\t")
                 if r["format"] == "dwg" and r["release"] in RELEASES]
    files = files[:limit] if limit else files
    small = [f for f in files if os.path.getsize(f) <= SMALL_BYTES]
    runs = 50
    ours = measure([[cli, "--version"]] * runs)
    peer = measure([[dwg2dxf, "--version"]] * runs)
    row(f"--version x {runs}", ours, peer, runs)

    with tempfile.TemporaryDirectory(prefix="vz-startup-") as out:
        def fresh():
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
        peer = measure([[dwg2dxf, "-y", "-o", os.path.join(out, "x.dxf"), f] for f in files], fresh)
        for extra in ([], ["--no-sync"]):
            ours = measure([[cli, "--input-format", "dwg", "--target", "dxf", "--no-preserve-date"]
                            + extra + ["--output", out, f] for f in files], fresh)
            row(f"{len(files)} DWG -> DXF, a process each {' '.join(extra)}", ours, peer,
                len(files))
        # The small files side by side: each file converted by ours and by the peer in turn.
        pairs = [([cli, "--input-format", "dwg", "--target", "dxf", "--no-preserve-date",
                   "--no-sync", "--output", out, f],
                  [dwg2dxf, "-y", "-o", os.path.join(out, "x.dxf"), f]) for f in small]
        ours, peer = interleaved(pairs, ROUNDS, fresh)
        row(f"{len(small)} small DWG (<= {SMALL_BYTES // 1024} KiB) x {ROUNDS}, alternating", ours,
            peer, len(small) * ROUNDS)


if __name__ == "__main__":
    main()
