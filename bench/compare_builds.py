#!/usr/bin/env python3
"""Compares two builds of the four programs on mutated interchanges.

    bench/compare_builds.py OLD_BUILD NEW_BUILD [--count N] [--seed S]

Each build folder holds the four programs (remitconv, remitconv-pain001, remitconv-check,
remitconv-split) and bench/generate (the bench preset's). The new build's generator writes a
small interchange of every kind; each is mutated N / kinds times (bytes changed to service
characters or others, runs deleted, segments doubled or moved, the end cut) and given to both
builds: remitconv in both modes, remitconv-pain001 with its three choices of schema and SEPA,
remitconv-check's JSON report with the payments, and remitconv-split's parts. A program one
of the builds lacks is left out. Any difference in exit status, standard output, standard
error or output bytes is printed with the input kept, and the exit status is 1.
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

KINDS = ["normal", "iban", "no-dtm", "noise", "full-width", "big-batch", "released", "dense"]
SERVICE = b"'+:?* \r\n\0"


def mutate(data: bytes, rng: random.Random) -> bytes:
    data = bytearray(data)
    for _ in range(rng.randint(1, 3)):
        if not data:
            break
        kind = rng.randrange(6)
        at = rng.randrange(len(data))
        if kind == 0:
            data[at] = rng.choice(SERVICE)
        elif kind == 1:
            data[at] = rng.randrange(256)
        elif kind == 2:
            del data[at:at + rng.randint(1, 40)]
        elif kind in (3, 4):
            start = data.rfind(b"'", 0, at) + 1
            end = data.find(b"'", at)
            if end < 0:
                continue
            segment = bytes(data[start:end + 1])
            where = at if kind == 3 else rng.randrange(len(data))
            data[where:where] = segment
        else:
            del data[at:]
    return bytes(data)


# Each run: a name, the program, and its arguments before and after the input's path; "OUT"
# stands for the output file. Only remitconv's results are tallied.
RUNS = [
    ("mode 0", "remitconv", ["0"], ["OUT"]),
    ("mode 1", "remitconv", ["1"], ["OUT"]),
    ("pain.001.001.09", "remitconv-pain001", [], ["OUT"]),
    ("pain.001.001.09 --sepa", "remitconv-pain001", ["--sepa"], ["OUT"]),
    ("pain.001.001.03", "remitconv-pain001", ["--schema", "03"], ["OUT"]),
    ("check --json", "remitconv-check", ["--json", "--payments"], []),
    ("split", "remitconv-split", ["--force"], ["DIR"]),
]


def run(build: str, program: str, before, after, path: str, out: str):
    """One run; "DIR" stands for a folder of parts, whose files are the output."""
    folder = out + ".parts"
    subprocess.run(["rm", "-rf", out, folder])
    argv = [os.path.join(build, program)] + before + [path] + [
        out if a == "OUT" else folder if a == "DIR" else a for a in after]
    done = subprocess.run(argv, capture_output=True, timeout=60)
    if "DIR" in after:
        output = {name: open(os.path.join(folder, name), "rb").read()
                  for name in sorted(os.listdir(folder))} if os.path.isdir(folder) else None
        # The parts' folder is named in the messages: the same for both builds.
    else:
        output = open(out, "rb").read() if os.path.exists(out) else None
    return done.returncode, done.stdout, output, done.stderr


def compare(job):
    old, new, path, scratch = job
    differences = []
    statuses = []
    for name, program, before, after in RUNS:
        if not all(os.path.exists(os.path.join(b, program)) for b in (old, new)):
            continue
        # The same output name for both builds: the checker's report and pain.001 name no
        # file, but a stop reason may.
        out = os.path.join(scratch, "out")
        a = run(old, program, before, after, path, out)
        b = run(new, program, before, after, path, out)
        if program == "remitconv":
            statuses.append(a[0])
        if a != b:
            what = ("status" if a[0] != b[0] else "stdout" if a[1] != b[1]
                    else "output" if a[2] != b[2] else "stderr")
            differences.append(f"{path} {name}: {what} differs ({a[0]} / {b[0]})")
    return differences, statuses


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=20261219)
    parser.add_argument("--show", type=int, default=50, help="differences printed at most")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    root = tempfile.mkdtemp(prefix="remitconv-compare.")
    jobs = []
    per_kind = max(1, -(-args.count // len(KINDS)))
    for kind in KINDS:
        # The new build's generator: it knows every kind the old one knows.
        base = subprocess.run([os.path.join(args.new, "bench", "generate"), kind, "12"],
                              capture_output=True, check=True).stdout
        for n in range(per_kind):
            folder = os.path.join(root, f"{kind}-{n}")
            os.mkdir(folder)
            path = os.path.join(folder, "in.edi")
            with open(path, "wb") as f:
                f.write(base if n == 0 else mutate(base, rng))
            jobs.append((args.old, args.new, path, folder))
    differences = []
    tally = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        for found, statuses in pool.map(compare, jobs):
            differences.extend(found)
            for status in statuses:
                result = status - 256 if status > 127 else status
                tally[result] = tally.get(result, 0) + 1
    for line in differences[:args.show]:
        print(line)
    print(f"{len(jobs)} inputs, {len(RUNS)} runs each per build: "
          f"{len(differences)} differ; results of the old build: "
          + ", ".join(f"{result}: {count}" for result, count in sorted(tally.items())))
    if not differences:
        subprocess.run(["rm", "-rf", root])
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
