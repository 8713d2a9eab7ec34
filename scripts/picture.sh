#!/usr/bin/env bash
# Redraws the picture of the benchmark grammar's compiled table: docs/numbers.dot,
# the engine's Graphviz dump of it (numbers_dot), and docs/numbers.svg, drawn from
# that by Graphviz's dot. The test numbers_dot_test fails when the committed files
# no longer match what the engine dumps; this script brings them up to date.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DTABPARSE_BUILD_TESTS=OFF -DTABPARSE_BUILD_BENCH=ON >/dev/null
cmake --build build-release --target numbers_dot

build-release/tools/numbers_dot > docs/numbers.dot
# Spacing and fonts for reading the labels; the graph itself is the dump's.
dot -Tsvg -Granksep=0.9 -Gnodesep=0.45 -Efontsize=11 -Efontname=Helvetica -Nfontname=Helvetica \
  docs/numbers.dot -o docs/numbers.svg
echo "wrote docs/numbers.dot and docs/numbers.svg"
