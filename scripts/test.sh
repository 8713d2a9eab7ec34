#!/usr/bin/env bash
# Builds and runs every test: the normal build (g++), the suite again built in
# Release, then under AddressSanitizer and UndefinedBehaviorSanitizer (clang), then
# each fuzzer for FUZZ_SECONDS (default 60) from its corpus. Any failure, leak or
# crash fails the script. Each build is a preset of CMakePresets.json; JOBS
# (default: the number of processors) limits the parallel jobs of builds and tests.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
bash scripts/install-deps.sh build test peers

# Warnings are errors in every preset (TABPARSE_WERROR), and every peer must build
# (TABPARSE_REQUIRE_PEERS): install-deps.sh installed their tools.
cmake --preset tests
cmake --build --preset tests -j "$jobs"
ctest --preset tests -j "$jobs"

# Release, as most users build it: -O3 inlines more, and warns where -O2 does not.
# The package test, which builds the engine afresh, ran above already.
cmake --preset release-tests
cmake --build --preset release-tests -j "$jobs"
ctest --preset release-tests -j "$jobs"

# Sanitizers: the first fault stops the process with its stack, and leaks count.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:print_stacktrace=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# Fuzzing: libFuzzer with the same sanitizers; new inputs go to a scratch corpus so
# that the repository's seeds stay as they are. A crash leaves its input in
# build-fuzz/artifacts/<fuzzer>/ and fails the script.
fuzzers=(grammar_fuzzer numbers_fuzzer line_reader_fuzzer pieces_fuzzer generated_numbers_fuzzer generated_pieces_fuzzer)
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs" --target "${fuzzers[@]}"
for fuzzer in "${fuzzers[@]}"; do
  scratch=build-fuzz/corpus/$fuzzer
  artifacts=build-fuzz/artifacts/$fuzzer
  mkdir -p "$scratch" "$artifacts"
  echo "fuzzing $fuzzer for ${FUZZ_SECONDS:-60} s"
  build-fuzz/tests/fuzz/$fuzzer -max_total_time="${FUZZ_SECONDS:-60}" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$scratch" tests/fuzz/corpus/$fuzzer
done
