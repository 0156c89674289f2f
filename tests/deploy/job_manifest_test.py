#!/usr/bin/env python3
"""Runs the example Kubernetes indexed Job of deploy/ on this machine: renders the command
line of the manifest's container for every completion index (JOB_COMPLETION_INDEX and the
container's environment, $(VAR) references expanded as Kubernetes does), with the volume's
mount path mapped to a temporary folder, runs all pods at once, and checks with
scripts/shard_compare.py that they give the outputs, rows and records of one local run.

    job_manifest_test.py CLI MANIFEST SAMPLES_DIR COMPARE_SCRIPT
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import yaml


def fail(message):
    print("job manifest:", message, file=sys.stderr)
    sys.exit(1)


def expand(text, env):
    # $(VAR) is replaced when VAR is defined, $$(VAR) stays as $(VAR), as Kubernetes does.
    return re.sub(r"\$\$|\$\(([A-Za-z_][A-Za-z0-9_]*)\)",
                  lambda m: "$" if m.group(0) == "$$" else env.get(m.group(1), m.group(0)), text)


def main():
    cli, manifest_path, samples, compare = sys.argv[1:5]
    with open(manifest_path, encoding="utf-8") as f:
        job = yaml.safe_load(f)
    spec = job["spec"]
    if job.get("kind") != "Job" or spec.get("completionMode") != "Indexed":
        fail("not an indexed Job")
    parts = int(spec["completions"])
    pod = spec["template"]["spec"]
    (container,) = pod["containers"]
    env = {e["name"]: str(e["value"]) for e in container.get("env", []) if "value" in e}
    if env.get("VUZUZAVARID_SHARD_COUNT") != str(parts):
        fail(f"VUZUZAVARID_SHARD_COUNT {env.get('VUZUZAVARID_SHARD_COUNT')} is not the "
             f"Job's {parts} completions")
    mounts = [m["mountPath"] for m in container.get("volumeMounts", [])]
    if len(mounts) != 1:
        fail("expected one volume mount")
    mount = mounts[0].rstrip("/")
    command = container["command"] + container.get("args", [])
    if os.path.basename(command[0]) != "vuzuzavarid-cli":
        fail(f"the container runs {command[0]}")

    with tempfile.TemporaryDirectory(prefix="vz-job-") as work:
        volume = os.path.join(work, "volume")
        # The same drawings in two folders: the pods must agree on the " (2)" names.
        for folder in ("a", "b"):
            shutil.copytree(samples, os.path.join(volume, "in", folder))

        def render(index):
            pod_env = dict(env, JOB_COMPLETION_INDEX=str(index))
            args = [expand(a, pod_env) for a in command[1:]]
            args = [volume + a[len(mount):] if a == mount or a.startswith(mount + "/") else a
                    for a in args]
            return args, pod_env

        for path in sorted({a for i in range(parts) for a in render(i)[0] if a.startswith(volume)}):
            if "$(" in path:
                fail(f"unexpanded reference in {path}")
        pods = []
        for index in range(parts):
            args, pod_env = render(index)
            rows = open(os.path.join(volume, f"rows-{index}.txt"), "w")
            pods.append((subprocess.Popen([cli] + args, stdout=rows, stderr=subprocess.DEVNULL,
                                          env=dict(os.environ, **pod_env)), rows))
        for process, rows in pods:
            process.wait()
            rows.close()
            if process.returncode not in (0, 1):
                fail(f"a pod ended with exit status {process.returncode}")

        # The reports the pods wrote, under the names the comparison reads (the rows name
        # the outputs by full path: they stay where the pods wrote them).
        parts_dir = volume
        for index in range(parts):
            args, _ = render(index)
            report = args[args.index("--report") + 1]
            os.rename(report, os.path.join(parts_dir, f"report-{index}.jsonl"))

        # One run of the same command line, without the parts.
        local = os.path.join(work, "local")
        args, _ = render(0)
        plain = []
        skip = 0
        for a in args:
            if skip:
                skip -= 1
            elif a in ("--shard", "--report", "--resume"):
                skip = 1
            else:
                plain.append(a)
        plain[plain.index("--output") + 1] = os.path.join(local, "out")
        os.makedirs(local)
        with open(os.path.join(local, "rows.txt"), "w") as rows:
            subprocess.run([cli] + plain + ["--report", os.path.join(local, "report.jsonl")],
                           stdout=rows, stderr=subprocess.DEVNULL, check=False)
        return subprocess.run([sys.executable, compare, local, parts_dir, str(parts)]).returncode


if __name__ == "__main__":
    sys.exit(main())
