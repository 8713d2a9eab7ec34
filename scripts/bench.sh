#!/usr/bin/env bash
# Builds the benchmark program in Release and runs it in the repository root on
# numbers_large.txt, generating that file first if there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DTABPARSE_BUILD_TESTS=OFF -DTABPARSE_BUILD_BENCH=ON >/dev/null
cmake --build build-release --target numbers_bench numbers_gen_tool

if [[ ! -e numbers_large.txt ]]; then
  build-release/tools/numbers_gen --output numbers_large.txt
fi
build-release/bench/numbers_bench
echo
