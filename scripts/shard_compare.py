#!/usr/bin/env python3
"""Compares one local run with the parts of the same run (--shard): output files by name and
bytes, rows, status counts and report records. Used by slurm_shard_check.sh and the deploy
check.

    shard_compare.py LOCAL_DIR PARTS_DIR PARTS

LOCAL_DIR holds out/, rows.txt and report.jsonl; PARTS_DIR holds out/, rows-K.txt and
report-K.jsonl for K in 0..PARTS-1. Exit status 0 when they agree.
"""
import hashlib
import json
import os
import re
import sys

# The time a PDF was made differs between any two runs.
PDF_DATES = re.compile(rb"/(CreationDate|ModDate) \(D:[^)]*\)")
STATUS = re.compile(r"^Conversion Status: Completed (\d+) Files from (\d+)(?:, (\d+) Wrong Files)?$")


def files(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                data = f.read()
            if name.lower().endswith(".pdf"):
                data = PDF_DATES.sub(rb"/\1 ()", data)
            found[os.path.relpath(path, folder)] = hashlib.sha256(data).hexdigest()
    return found


def rows_and_status(path, out_dir):
    rows, status = [], [0, 0, 0]
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            line = line.rstrip("\n")
            m = STATUS.match(line)
            if m:
                status = [int(m.group(1)), int(m.group(2)), int(m.group(3) or 0)]
            elif line and not line.startswith("Output folder:"):
                rows.append(line.replace(out_dir, "OUT"))
    return rows, status


def records(path, out_dir):
    found = {}
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            record = json.loads(line)
            record.pop("ms")
            record["output"] = os.path.relpath(record["output"], out_dir)
            record["row"] = record["row"].replace(out_dir, "OUT")
            if record["source"] in found:
                raise SystemExit(f"{path}: {record['source']} listed twice")
            found[record["source"]] = record
    return found


def main():
    local, parts_dir, parts = sys.argv[1], sys.argv[2], int(sys.argv[3])
    local_out = os.path.join(local, "out")
    parts_out = os.path.join(parts_dir, "out")
    problems = []

    local_files, part_files = files(local_out), files(parts_out)
    if local_files != part_files:
        names = set(local_files) ^ set(part_files)
        differ = [n for n in set(local_files) & set(part_files) if local_files[n] != part_files[n]]
        problems.append(f"outputs: {len(names)} names in one run only (e.g. {sorted(names)[:3]}), "
                        f"{len(differ)} with other bytes (e.g. {sorted(differ)[:3]})")

    local_rows, local_status = rows_and_status(os.path.join(local, "rows.txt"), local_out)
    part_rows, part_status = [], [0, 0, 0]
    part_records = {}
    for k in range(parts):
        rows, status = rows_and_status(os.path.join(parts_dir, f"rows-{k}.txt"), parts_out)
        # A part's rows keep the order of the whole run's rows.
        positions = [local_rows.index(r) for r in rows if r in local_rows]
        if positions != sorted(positions):
            problems.append(f"part {k}: rows out of the run's order")
        part_rows += rows
        part_status = [a + b for a, b in zip(part_status, status)]
        for source, record in records(os.path.join(parts_dir, f"report-{k}.jsonl"), parts_out).items():
            if source in part_records:
                problems.append(f"{source} converted by two parts")
            part_records[source] = record
    if sorted(local_rows) != sorted(part_rows):
        only = set(local_rows) ^ set(part_rows)
        problems.append(f"rows: {len(only)} differ, e.g. {sorted(only)[:2]}")
    if local_status != part_status:
        problems.append(f"status: one run {local_status}, parts together {part_status}")
    local_records = records(os.path.join(local, "report.jsonl"), local_out)
    if local_records != part_records:
        differ = [s for s in set(local_records) | set(part_records)
                  if local_records.get(s) != part_records.get(s)]
        problems.append(f"report records: {len(differ)} differ, e.g. {sorted(differ)[:2]}")

    done = sum(1 for r in local_records.values() if r["state"] == "done")
    print(f"one run: {len(local_rows)} rows ({done} done, {len(local_rows) - done} errors), "
          f"{len(local_files)} output files; {parts} parts: {len(part_rows)} rows, "
          f"{len(part_files)} output files, {len(part_records)} report records")
    renamed = sum(1 for r in local_rows if "(saved as " in r)
    print(f"renamed outputs (\" (N)\"): {renamed}")
    for problem in problems:
        print("DIFFERENT:", problem)
    print("the parts give the same outputs, rows and records as one run" if not problems
          else "the parts differ from one run")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
