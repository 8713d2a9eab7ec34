#!/usr/bin/env bash
# Builds the benchmark program in Release and runs it in the repository root on
# numbers_large.txt, generating that file first if there is none. JOBS (default:
# the number of processors) limits the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
bash scripts/install-deps.sh build

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"

if [[ ! -e numbers_large.txt ]]; then
  build-release/tools/numbers_gen --output numbers_large.txt
fi
build-release/bench/numbers_bench
echo
