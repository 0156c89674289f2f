#!/usr/bin/python3
"""Times the conversion of every DXF drawing under the given folders to DXF 2000, once with our
converter and once with ezdxf (readfile + saveas), one process each, and prints the ratio."""
import argparse
import os
import subprocess
import sys
import tempfile
import time

EZDXF_JOB = r"""
import sys, os, ezdxf
out, files = sys.argv[1], sys.argv[2:]
failed = 0
for i, f in enumerate(files):
    try:
        doc = ezdxf.readfile(f)
        doc.saveas(os.path.join(out, "%d.dxf" % i))
    except Exception:
        failed += 1
print(failed)
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--cli-style", choices=["vuzuzavarid", "tool"], default="tool")
    ap.add_argument("folders", nargs="+")
    args = ap.parse_args()
    files = []
    for folder in args.folders:
        for root, _, names in os.walk(folder):
            files += [os.path.join(root, n) for n in sorted(names) if n.lower().endswith(".dxf")]
    files.sort()
    size = sum(os.path.getsize(f) for f in files)
    with tempfile.TemporaryDirectory() as work:
        # One run over every file, as ezdxf gets one process; equal names get distinct outputs
        # (the command line numbers them; the test driver overwrites, which costs the same).
        out = os.path.join(work, "ours")
        os.makedirs(out)
        if args.cli_style == "vuzuzavarid":
            cmd = [args.cli, "--input-format", "dxf", "--target", "dxf", "--release", "dxf2000",
                   "--output", out, "--list", "-"]
        else:
            cmd = [args.cli, "--release", "dxf2000", "--output", out] + files
        t0 = time.perf_counter()
        p = subprocess.run(cmd, input="\n".join(files) + "\n", capture_output=True, text=True)
        failed_ours = p.stdout.count(" ERROR: ") + p.stdout.count(": ERROR: ")
        ours = time.perf_counter() - t0
        out = os.path.join(work, "ezdxf")
        os.makedirs(out)
        t0 = time.perf_counter()
        p = subprocess.run(["/usr/bin/python3", "-c", EZDXF_JOB, out] + files, capture_output=True,
                           text=True)
        theirs = time.perf_counter() - t0
        failed_theirs = p.stdout.strip()
    print(f"{len(files)} drawings, {size / 1e6:.1f} MB, to DXF 2000")
    print(f"ours : {ours:8.2f} s  ({size / 1e6 / ours:7.1f} MB/s, {failed_ours} failed)")
    print(f"ezdxf: {theirs:8.2f} s  ({size / 1e6 / theirs:7.1f} MB/s, {failed_theirs} failed)")
    print(f"ratio: ours is {theirs / ours:.1f} times faster")
    return 0


if __name__ == "__main__":
    sys.exit(main())
