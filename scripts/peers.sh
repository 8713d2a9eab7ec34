#!/usr/bin/env bash
# Builds the benchmark's peers in Release (every peer required), makes the three
# 16 MB inputs with numbers_gen (shapes mixed, digits, short) and runs
# numbers_peers on them: every total checked against the generator's, then ROUNDS
# (default 9) rounds of every form over every input, and a table of rates per
# shape. JOBS (default: the number of processors) limits the build's parallel jobs.
#
#   bash scripts/peers.sh             # or ROUNDS=15 bash scripts/peers.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
bash scripts/install-deps.sh build peers

cmake --preset peers >/dev/null
cmake --build --preset peers -j "$jobs"

inputs=build-peers/peers-input
mkdir -p "$inputs"
args=()
for shape in mixed digits short; do
  file=$inputs/$shape.txt
  report=$(build-peers/tools/numbers_gen --shape "$shape" --size 16000000 --output "$file")
  total=$(sed -n 's/^expected total: \([^ ]*\) .*/\1/p' <<<"$report")
  [[ -n $total ]] || { echo "peers.sh: no total in numbers_gen's report: $report" >&2; exit 1; }
  args+=("$shape" "$file" "$total")
done
build-peers/bench/peers/numbers_peers --rounds "${ROUNDS:-9}" "${args[@]}"
