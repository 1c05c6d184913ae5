#!/usr/bin/python3
"""scripts/simulate-cluster on a local Dask cluster of 4 workers: the merged report and page are the ones a
single run writes, a shard that fails once is played again, and a shard that keeps failing fails the run."""

import argparse
import json
import pathlib
import subprocess
import sys
import tempfile

parser = argparse.ArgumentParser()
parser.add_argument("--freeride", required=True)
parser.add_argument("--driver", required=True)
parser.add_argument("--assets", required=True)
args = parser.parse_args()

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


with tempfile.TemporaryDirectory(prefix="freeride-cluster-test-") as tmp:
    tmp = pathlib.Path(tmp)
    config = str(pathlib.Path(args.assets) / "remote-config.json")
    run = ["--config", config, "--sessions", "24", "--minutes", "0.2", "--seed", "4"]

    whole = subprocess.run([args.freeride, "simulate", *run, "--json", str(tmp / "whole.json"), "--html",
                            str(tmp / "whole.html")], capture_output=True, text=True, check=True)
    # The single run's text ends with its timing line, which a merge cannot know.
    want_text = whole.stdout[: whole.stdout.rstrip("\n").rfind("\n\n") + 1]

    def wrapper(name, body):
        """A freeride that misbehaves as `body` says for some shards and is the real one otherwise."""
        path = tmp / name
        path.write_text(f'#!/bin/sh\n{body}\nexec "{args.freeride}" "$@"\n')
        path.chmod(0o755)
        return str(path)

    def cluster(binary, out_json, *more):
        return subprocess.run([args.driver, "--workers", "4", "--shards", "4", "--freeride", binary, *run,
                               "--json", str(out_json), *more], capture_output=True, text=True, check=False)

    mark = tmp / "failed-once"
    flaky = wrapper("flaky", f'case " $* " in *" --shard 2/4 "*)\n'
                             f'  if [ ! -e "{mark}" ]; then touch "{mark}"; echo "lost the worker" >&2; exit 1; fi;;\n'
                             f'esac')
    done = cluster(flaky, tmp / "merged.json", "--html", str(tmp / "merged.html"))
    check(done.returncode == 0, f"the cluster run succeeds after one retry: {done.returncode} {done.stderr}")
    check(mark.exists(), "shard 2 failed once")
    check(done.stdout == want_text, "the merged text report is the single run's")
    merged = (tmp / "merged.json").read_text() if (tmp / "merged.json").exists() else ""
    check(merged == (tmp / "whole.json").read_text(), "the merged JSON report is the single run's")
    check(json.loads(merged or "{}").get("sessions") == 24, "the JSON report has every session")
    page = (tmp / "merged.html").read_bytes() if (tmp / "merged.html").exists() else b""
    check(page == (tmp / "whole.html").read_bytes(), "the merged page is the single run's")

    broken = wrapper("broken", 'case " $* " in *" --shard 1/4 "*) echo "disk full" >&2; exit 1;; esac')
    done = cluster(broken, tmp / "never.json")
    check(done.returncode == 1, f"a shard failing twice fails the run: {done.returncode}")
    check("shard 1/4 exited with 1: disk full" in done.stderr, f"the message names the shard: {done.stderr}")
    check(not (tmp / "never.json").exists(), "no report from a failed run")

sys.exit(1 if failures else 0)
