#!/usr/bin/env python3
"""Engine / hand-loop ratios from a micro_bench JSON report.

    micro_bench --benchmark_filter='BM_(engine|table_run|hand_loop)' \
        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_format=json > run.json
    python3 bench/micro/ratios.py run.json

For each input shape: the median bytes/s of each way, and the ratio of the
engine's (and the table run's) median to the hand loop's, all from one run.
"""
import json
import statistics
import sys
from collections import defaultdict


def main(path):
    with open(path) as f:
        report = json.load(f)
    speeds = defaultdict(list)  # (way, shape) -> bytes/s of each repetition
    for b in report["benchmarks"]:
        if b.get("run_type") != "iteration" or "bytes_per_second" not in b:
            continue
        way, shape = b["run_name"].split("/")[:2]
        speeds[(way, shape)].append(b["bytes_per_second"])
    shapes = sorted({shape for _, shape in speeds})
    print(f"{'shape':8} {'engine MB/s':>12} {'table MB/s':>11} {'hand MB/s':>10} {'engine/hand':>12} {'table/hand':>11}")
    for shape in shapes:
        med = {way: statistics.median(speeds[(way, shape)]) / 1e6
               for way in ("BM_engine", "BM_table_run", "BM_hand_loop") if (way, shape) in speeds}
        hand = med.get("BM_hand_loop")
        engine = med.get("BM_engine")
        table = med.get("BM_table_run")
        print(f"{shape:8} {engine or 0:12.0f} {table or 0:11.0f} {hand or 0:10.0f} "
              f"{(engine / hand) if engine and hand else 0:12.3f} {(table / hand) if table and hand else 0:11.3f}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/dev/stdin")
