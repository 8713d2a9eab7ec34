#!/usr/bin/env bash
# Builds and runs every test: the normal build (g++), the suite again built in
# Release, then under AddressSanitizer and UndefinedBehaviorSanitizer (clang), then
# each fuzzer for FUZZ_SECONDS (default 60) from its corpus. Any failure, leak or
# crash fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# Warnings are errors here (TABPARSE_WERROR), and every peer must build
# (TABPARSE_REQUIRE_PEERS): install-deps.sh installed their tools.
flags=(-DTABPARSE_WERROR=ON -DTABPARSE_REQUIRE_PEERS=ON)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ "${flags[@]}"
cmake --build build
ctest --test-dir build --output-on-failure

# Release, as most users build it: -O3 inlines more, and warns where -O2 does not.
# The package test, which builds the engine afresh, ran above already.
cmake -S . -B build-release-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ "${flags[@]}"
cmake --build build-release-tests
ctest --test-dir build-release-tests --output-on-failure -LE package

# Sanitizers: the first fault stops the process with its stack, and leaks count.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:print_stacktrace=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTABPARSE_SANITIZE=ON "${flags[@]}"
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure

# Fuzzing: libFuzzer with the same sanitizers; new inputs go to a scratch corpus so
# that the repository's seeds stay as they are. A crash leaves its input in
# build-fuzz/artifacts/<fuzzer>/ and fails the script.
fuzzers=(grammar_fuzzer numbers_fuzzer line_reader_fuzzer pieces_fuzzer generated_numbers_fuzzer generated_pieces_fuzzer)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTABPARSE_BUILD_FUZZERS=ON -DTABPARSE_BUILD_TESTS=OFF -DTABPARSE_BUILD_BENCH=OFF -DTABPARSE_WERROR=ON
cmake --build build-fuzz --target "${fuzzers[@]}"
for fuzzer in "${fuzzers[@]}"; do
  scratch=build-fuzz/corpus/$fuzzer
  artifacts=build-fuzz/artifacts/$fuzzer
  mkdir -p "$scratch" "$artifacts"
  echo "fuzzing $fuzzer for ${FUZZ_SECONDS:-60} s"
  build-fuzz/tests/fuzz/$fuzzer -max_total_time="${FUZZ_SECONDS:-60}" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$scratch" tests/fuzz/corpus/$fuzzer
done
