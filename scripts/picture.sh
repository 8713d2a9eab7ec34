#!/usr/bin/env bash
# Redraws the picture of the benchmark grammar's compiled table: docs/numbers.dot,
# the engine's Graphviz dump of it (numbers_dot), and docs/numbers.svg, drawn from
# that by Graphviz's dot. The test numbers_dot_test fails when the committed files
# no longer match what the engine dumps; this script brings them up to date. Builds
# in the benchmark's own build (build-release); JOBS (default: the number of
# processors) limits the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
bash scripts/install-deps.sh build picture

cmake --preset bench >/dev/null
cmake --build --preset picture -j "$jobs"

build-release/tools/numbers_dot > docs/numbers.dot
# Spacing and fonts for reading the labels; the graph itself is the dump's.
dot -Tsvg -Granksep=0.9 -Gnodesep=0.45 -Efontsize=11 -Efontname=Helvetica -Nfontname=Helvetica \
  docs/numbers.dot -o docs/numbers.svg
echo "wrote docs/numbers.dot and docs/numbers.svg"
