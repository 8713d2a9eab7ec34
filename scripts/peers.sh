#!/usr/bin/env bash
# Builds everything in Release (every peer included), makes the three 16 MB inputs
# with numbers_gen (shapes mixed, digits, short) and runs numbers_peers on them:
# every total checked against the generator's, then ROUNDS (default 9) rounds of
# every form over every input, and a table of rates per shape.
#
#   bash scripts/peers.sh             # or ROUNDS=15 bash scripts/peers.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DTABPARSE_BUILD_TESTS=OFF -DTABPARSE_BUILD_BENCH=ON -DTABPARSE_REQUIRE_PEERS=ON >/dev/null
cmake --build build-release

inputs=build-release/peers-input
mkdir -p "$inputs"
args=()
for shape in mixed digits short; do
  file=$inputs/$shape.txt
  report=$(build-release/tools/numbers_gen --shape "$shape" --size 16000000 --output "$file")
  total=$(sed -n 's/^expected total: \([^ ]*\) .*/\1/p' <<<"$report")
  [[ -n $total ]] || { echo "peers.sh: no total in numbers_gen's report: $report" >&2; exit 1; }
  args+=("$shape" "$file" "$total")
done
build-release/bench/peers/numbers_peers --rounds "${ROUNDS:-9}" "${args[@]}"
