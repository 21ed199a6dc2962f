#!/usr/bin/python3
"""The Python doors against the program, on the same work.

- a 300-seed sweep of bench/worlds/medium.ini: quimeral.sweep against
  `quimeral --replicates 300`;
- a 3,000-run experiment (10 x 10 grid x 30 replicates of medium.ini):
  quimeral.experiment against the program writing the same rows,
  aggregate, curves and plot;
- a DataFrame of 10**6 rows made from the module's column arrays: its time,
  and that its columns are the arrays themselves (no copy per row).

Times are medians of --repeats runs, the two sides alternating; the program's
include starting the process, Python's the call and its DataFrames.

usage: bench/python_vs_cli.py [--build build/release] [--repeats 9] [--jobs N]
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

RAIZ = pathlib.Path(__file__).resolve().parents[1]
MEDIUM = RAIZ / "bench" / "worlds" / "medium.ini"
GRID = ["--vary", "iTotalOrg=500:5000:500", "--vary", "iTolVivoMax=10:100:10"]


def medians(repeats, sides):
    times = {name: [] for name in sides}
    for _ in range(repeats):
        for name, work in sides.items():
            start = time.perf_counter()
            work()
            times[name].append(time.perf_counter() - start)
    return {name: statistics.median(t) for name, t in times.items()}


def report(title, m):
    ratio = m["python"] / m["program"]
    print(f"{title}: program {m['program']:.3f} s, python {m['python']:.3f} s, "
          f"python/program {ratio:.2f}")


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--build", default=str(RAIZ / "build" / "release"))
    a.add_argument("--repeats", type=int, default=9)
    a.add_argument("--jobs", type=int, default=None)
    o = a.parse_args()
    sys.path.insert(0, str(pathlib.Path(o.build) / "python"))
    import quimeral
    from quimeral import _tablas

    program = str(pathlib.Path(o.build) / "quimeral")
    jobs = [] if o.jobs is None else ["-j", str(o.jobs)]
    settings = quimeral.read_settings(MEDIUM)

    def run(args):
        subprocess.run([program, *args], check=True, stdout=subprocess.DEVNULL)

    report("sweep, 300 seeds of medium.ini", medians(o.repeats, {
        "program": lambda: run(["--replicates", "300", "--seed", "1", *jobs, str(MEDIUM)]),
        "python": lambda: quimeral.sweep(settings, range(1, 301), jobs=o.jobs),
    }))

    with tempfile.TemporaryDirectory() as d:
        files = ["--output", f"{d}/rows.csv", "--aggregate", f"{d}/agg.csv",
                 "--curves", f"{d}/curves.csv", "--plot", f"{d}/plot.svg", "--no-progress"]
        report("experiment, 10 x 10 x 30 = 3,000 runs of medium.ini", medians(o.repeats, {
            "program": lambda: run(["--seed", "1", *GRID, "--replicates", "30", *files, *jobs,
                                    str(MEDIUM)]),
            "python": lambda: quimeral.experiment(
                settings, vary={"iTotalOrg": "500:5000:500", "iTolVivoMax": "10:100:10"},
                replicates=30, seed=1, jobs=o.jobs),
        }))

    # Ctrl-C in the middle of a long experiment: from the signal to
    # KeyboardInterrupt caught in the caller.
    script = (
        "import sys, time, signal, threading, quimeral\n"
        "def stop():\n"
        "    time.sleep(1)\n"
        "    global sent\n"
        "    sent = time.perf_counter()\n"
        "    signal.raise_signal(signal.SIGINT)\n"
        "threading.Thread(target=stop).start()\n"
        "try:\n"
        f"    quimeral.experiment({str(MEDIUM)!r}, vary={{'iTotalOrg': '500:5000:1'}},"
        " replicates=1000, seed=1)\n"
        "except KeyboardInterrupt:\n"
        "    print(time.perf_counter() - sent)\n"
    )
    env = dict(os.environ, PYTHONPATH=str(pathlib.Path(o.build) / "python"))
    waits = [float(subprocess.run([sys.executable, "-c", script], env=env, check=True,
                                  capture_output=True, text=True, timeout=120).stdout)
             for _ in range(o.repeats)]
    print(f"Ctrl-C during a long experiment: KeyboardInterrupt after {statistics.median(waits) * 1000:.0f} ms "
          f"(median), {max(waits) * 1000:.0f} ms at most")

    # What the module hands over for a sweep of a million seeds.
    n = 10**6
    rng = np.random.default_rng(0)
    raw = {"seed": np.arange(n, dtype=np.uint64)}
    for name in _tablas.SWEEP[1:]:
        raw[name] = rng.integers(0, 10**12, n, dtype=np.uint64)
        raw[name + "?"] = rng.integers(0, 2, n, dtype=np.uint8)
    start = time.perf_counter()
    columns = _tablas.figure_columns(raw, _tablas.SWEEP)
    import pandas as pd

    frame = pd.DataFrame(columns, copy=False)
    took = time.perf_counter() - start
    shared = np.shares_memory(frame["ends_after"].array._data, raw["ends_after"])
    print(f"DataFrame of {len(frame):,} sweep rows from column arrays: {took * 1000:.1f} ms, "
          f"columns share the module's memory: {shared}")


if __name__ == "__main__":
    main()
