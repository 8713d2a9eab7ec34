#!/usr/bin/env python3
"""Engine / hand-loop ratios from a micro_bench JSON report.

    micro_bench --benchmark_filter='BM_(engine|engine_pieces|generated|engine_thunks|table_run|hand_loop|hand_calls)/' \
        --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
        --benchmark_format=json > run.json
    python3 bench/micro/ratios.py run.json

For each input shape: the median bytes/s of each way, and the ratios of the
engine's (handlers called directly, fed in 64 KiB pieces, and through their
thunks), the generated parser's, the table run's and the calling hand loop's
medians to the hand loop's, all from one run.
`calls/hand` is the most that an engine which calls its handlers through
pointers could reach. `pieces/engine` is the cost of taking the line in pieces.
"""
import json
import statistics
import sys
from collections import defaultdict

WAYS = {"BM_engine": "engine", "BM_engine_pieces": "pieces", "BM_generated": "generated", "BM_engine_thunks": "thunks",
        "BM_table_run": "table", "BM_hand_calls": "calls", "BM_hand_loop": "hand"}


def main(path):
    with open(path) as f:
        report = json.load(f)
    speeds = defaultdict(list)  # (way, shape) -> bytes/s of each repetition
    for b in report["benchmarks"]:
        if b.get("run_type") != "iteration" or "bytes_per_second" not in b:
            continue
        way, shape = b["run_name"].split("/")[:2]
        if way in WAYS:
            speeds[(WAYS[way], shape)].append(b["bytes_per_second"])
    shapes = sorted({shape for _, shape in speeds})
    ways = [w for w in WAYS.values() if any(way == w for way, _ in speeds)]
    ratios = [w for w in ways if w != "hand"]
    print(f"{'shape':8}" + "".join(f"{w + ' MB/s':>16}" for w in ways) +
          "".join(f"{w + '/hand':>16}" for w in ratios) + (f"{'pieces/engine':>16}" if "pieces" in ways else ""))
    for shape in shapes:
        med = {w: statistics.median(speeds[(w, shape)]) / 1e6 for w in ways if (w, shape) in speeds}
        hand = med.get("hand")
        line = f"{shape:8}" + "".join(f"{med.get(w, 0):16.0f}" for w in ways)
        line += "".join(f"{med[w] / hand if hand and w in med else 0:16.3f}" for w in ratios)
        if "pieces" in med and "engine" in med:
            line += f"{med['pieces'] / med['engine']:16.3f}"
        print(line)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/dev/stdin")
