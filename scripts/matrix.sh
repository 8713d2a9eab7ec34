#!/usr/bin/env bash
# Builds and tests every standard configuration: Debug, Release and RelWithDebInfo,
# each with g++ and with clang, warnings as errors and every peer required, in
# build-matrix/<type>-<compiler>/. Prints one line per configuration and fails when
# any of them failed. TYPES and COMPILERS narrow the matrix; JOBS (default: the
# number of processors) limits the parallel jobs of builds and tests:
#
#   bash scripts/matrix.sh
#   TYPES="Release" COMPILERS="clang++" bash scripts/matrix.sh
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
bash scripts/install-deps.sh build test peers || exit 1

results=()
failed=0
for compiler in ${COMPILERS:-g++ clang++}; do
  for type in ${TYPES:-Debug Release RelWithDebInfo}; do
    dir=build-matrix/$type-$compiler
    log=$dir.log
    mkdir -p build-matrix
    start=$SECONDS
    if cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_COMPILER="$compiler" \
         -DTABPARSE_WERROR=ON -DTABPARSE_REQUIRE_PEERS=ON >"$log" 2>&1 &&
       cmake --build "$dir" -j "$jobs" >>"$log" 2>&1; then
      if ctest --test-dir "$dir" -j "$jobs" --output-on-failure >>"$log" 2>&1; then
        outcome="passed: $(grep -o '[0-9]*% tests passed.*' "$log" | tail -1)"
      else
        outcome="TESTS FAILED: $(grep -o '[0-9]*% tests passed.*' "$log" | tail -1) (see $log)"
        failed=1
      fi
    else
      outcome="BUILD FAILED (see $log)"
      failed=1
    fi
    results+=("$(printf '%-15s %-8s %4d s  %s' "$type" "$compiler" $((SECONDS - start)) "$outcome")")
    echo "${results[-1]}"
  done
done
echo
printf '%s\n' "${results[@]}"
exit $failed
