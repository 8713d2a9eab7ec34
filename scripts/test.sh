#!/usr/bin/env bash
# Builds and runs every test: the normal build (g++), the suite again built in
# Release, then under AddressSanitizer and UndefinedBehaviorSanitizer (clang), then
# each fuzzer for FUZZ_SECONDS (default 60; 0 skips fuzzing) from its corpus. Any
# failure, leak or crash fails the script. Each build is a preset of CMakePresets.json; JOBS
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
fuzz_seconds=${FUZZ_SECONDS:-60}
if [[ "$fuzz_seconds" == 0 ]]; then
  echo "FUZZ_SECONDS=0: fuzzing skipped"
  exit 0
fi
fuzzers=(grammar_fuzzer numbers_fuzzer line_reader_fuzzer pieces_fuzzer generated_numbers_fuzzer generated_pieces_fuzzer
         diagnose_fuzzer check_choices_fuzzer dump_emit_fuzzer examples_fuzzer)
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs" --target "${fuzzers[@]}"
# AddressSanitizer's own bookkeeping, not the code fuzzed, is what grows in a long
# run: by default it keeps 256 MB of freed memory in quarantine and a stack of 30
# frames for every allocation, and every distinct stack stays for good, so the
# grammar fuzzers (whose recursion gives ever new stacks) passed 2 GB after about 9
# minutes. A 16 MB quarantine still catches a use soon after a free, and 8 frames
# still name the code that allocated; the fault's own stack is printed whole. With
# them a fuzzer runs an hour in a few hundred MB. rss_limit_mb stops a run whose
# memory grows without bound; malloc_limit_mb stops one allocation of a size that
# no bounded grammar or text needs.
fuzz_asan="$ASAN_OPTIONS:quarantine_size_mb=16:malloc_context_size=8"
for fuzzer in "${fuzzers[@]}"; do
  scratch=build-fuzz/corpus/$fuzzer
  artifacts=build-fuzz/artifacts/$fuzzer
  mkdir -p "$scratch" "$artifacts"
  echo "fuzzing $fuzzer for $fuzz_seconds s"
  ASAN_OPTIONS="$fuzz_asan" build-fuzz/tests/fuzz/$fuzzer -max_total_time="$fuzz_seconds" -timeout=20 \
    -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$scratch" tests/fuzz/corpus/$fuzzer
done
