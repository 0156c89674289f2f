#!/usr/bin/env python3
"""Checks every finished output below a folder with an independent reader.

usage: fault_check_outputs.py FOLDER [--rows FILE EXT] [--reference DIR]

DXF is read by ezdxf, PDF checked by qpdf, PNG by pngcheck, DWF 6 as a zip package, BMP by its
header's length. Hidden files (temporary names) are listed apart. With --rows (the program's
standard output and the output extension) a row that is Done must have its output. With
--reference (the outputs of a run that nothing disturbed) a file that fails its check just as
its reference does is a fault of the writer, counted apart from broken files.
Prints one summary line; exits 1 when a file under a final name is broken.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import zipfile


def check(path):
    ext = path.rsplit(".", 1)[-1].lower()
    with open(path, "rb") as f:
        data = f.read()
    if ext == "dxf":
        import ezdxf
        if not data.rstrip().endswith(b"EOF"):
            return "no EOF at the end"
        try:
            ezdxf.readfile(path)
        except Exception as e:  # noqa: BLE001 - any reading error marks a broken file
            return "ezdxf: %s" % e
        return None
    if ext == "pdf":
        r = subprocess.run(["qpdf", "--check", path], capture_output=True)
        return None if r.returncode in (0, 3) else "qpdf: " + r.stdout.decode()[-200:]
    if ext == "png":
        r = subprocess.run(["pngcheck", "-q", path], capture_output=True)
        return None if r.returncode == 0 else "pngcheck: " + r.stdout.decode()[-200:]
    if ext == "bmp":
        if len(data) < 6 or data[:2] != b"BM":
            return "no BMP header"
        size = struct.unpack("<I", data[2:6])[0]
        return None if size == len(data) else "BMP header says %d bytes, file has %d" % (size, len(data))
    if ext == "dwf":
        if data.startswith(b"(DWF V06.00)"):
            try:
                with zipfile.ZipFile(path) as z:
                    bad = z.testzip()
                return None if bad is None else "damaged package member " + bad
            except zipfile.BadZipFile as e:
                return "package: %s" % e
        return None if data.rstrip().endswith(b"(EndOfDWF)") else "no (EndOfDWF)"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--rows", nargs=2, metavar=("FILE", "EXT"))
    parser.add_argument("--reference")
    args = parser.parse_args()
    folder = args.folder
    broken, good, hidden, writer = [], 0, [], 0
    for root, _dirs, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            if name.startswith("."):
                hidden.append(path)
                continue
            problem = check(path)
            if problem and args.reference:
                ref = os.path.join(args.reference, os.path.relpath(path, folder))
                if os.path.exists(ref) and check(ref):
                    writer += 1
                    continue
            if problem:
                broken.append("%s: %s" % (path, problem))
            else:
                good += 1
    unaccounted = []
    if args.rows:
        rows_file, ext = args.rows
        with open(rows_file, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = re.match(r"^(.*?): (Done|ERROR: .*)$", line.rstrip("\n"))
                if not m or line.startswith("Conversion Status") or line.startswith("Output folder"):
                    continue
                if m.group(2).startswith("Done"):
                    saved = re.search(r"saved as (.*?): the first name", m.group(2))
                    stem = os.path.splitext(os.path.basename(m.group(1)))[0]
                    output = saved.group(1) if saved else os.path.join(folder, stem + "." + ext)
                    if not os.path.exists(output):
                        unaccounted.append(line.strip() + " (no " + output + ")")
    print("good %d broken %d hidden %d unaccounted %d writer-faults %d"
          % (good, len(broken), len(hidden), len(unaccounted), writer))
    for line in broken[:10] + unaccounted[:10]:
        print("  " + line)
    sys.exit(1 if broken or unaccounted else 0)


if __name__ == "__main__":
    main()
