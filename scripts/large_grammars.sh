#!/usr/bin/env bash
# Emits large grammars (bench/large) and measures what they cost and how they run,
# beside the lexer generator re2c on the same word lists, in one run:
#   - keyword sets of 1,000 and 10,000 words (and 50,000: emit time and memory, and
#     the header's compile), each word followed by a space, repeated;
#   - a lexer for a small programming language;
# for each: the emitter's CPU time and peak memory, the header's bytes, g++ -O2 and
# clang++ -O2 CPU time and peak memory compiling a file that binds and runs it, and
# the run speed of the generated form against the Program (median of 5, MB/s); for
# the word lists, re2c's time, output bytes and the same compiles of its output.
# The machine is shared: quote the ratios measured in one run.
#
#   bash scripts/large_grammars.sh [BUILD_DIR]     (default build; needs re2c, clang++)
#   SIZES="1000 10000" EMIT_ONLY="50000" bash scripts/large_grammars.sh   # 50,000 words: emit only
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$build/large-grammars
mkdir -p "$work"
[[ -n ${NO_BUILD:-} ]] || cmake --build "$build" --target large_emit tabparse_engine large_grammars >/dev/null

# "seconds MB" of a command's user+system CPU and peak resident memory.
measure() {
  /usr/bin/time -f "%U %S %M" -o "$work/time.txt" "$@" >"$work/out.txt" 2>"$work/err.txt" ||
    { cat "$work/err.txt" >&2; return 1; }
  awk '{printf "%.1f s %.0f MB", $1 + $2, $3 / 1024}' "$work/time.txt"
}

compile() {  # compiler, source, object, extra flags...
  local cxx=$1 src=$2 obj=$3
  shift 3
  measure "$cxx" -std=c++20 -O2 -I. "$@" -c "$src" -o "$obj"
}

printf '| grammar | form | emit (CPU, peak) | header bytes | g++ -O2 | clang++ -O2 | run: Program -> generated |\n'
printf '|---|---|---|---:|---|---|---|\n'
for shape in ${SIZES:-1000 10000 50000} ${EMIT_ONLY:-} lexer; do
  if [[ $shape == lexer ]]; then args=(lexer 0); name=lexer; else args=(keywords "$shape"); name="$shape words"; fi
  base=$work/$shape
  emit=$(measure "$build/bench/large/large_emit" "${args[@]}" "$base.h" "$base.words" "$base.txt" 8000000)
  bytes=$(wc -c <"$base.h")
  if [[ " ${EMIT_ONLY:-} " == *" $shape "* ]]; then
    printf '| %s | tabparse | %s | %s | | | |\n' "$name" "$emit" "$bytes"
    continue
  fi
  gxx=$(compile g++ bench/large/large_run.cpp "$base.gxx.o" -DLARGE_HEADER="\"$base.h\"")
  clangxx=$(compile clang++ bench/large/large_run.cpp "$base.clang.o" -DLARGE_HEADER="\"$base.h\"")
  g++ -o "$base.run" "$base.gxx.o" "$build/bench/large/liblarge_grammars.a" "$build/engine/libtabparse.a"
  run=$("$base.run" "${args[@]}" "$base.txt" 5 | awk '{printf "%s -> %s MB/s (%sx)", $4, $6, $8}')
  printf '| %s | tabparse | %s | %s | %s | %s | %s |\n' "$name" "$emit" "$bytes" "$gxx" "$clangxx" "$run"
  if [[ $shape != lexer ]]; then
    bash bench/large/re2c_words.sh "$base.words" >"$base.re"
    re2c_time=$(measure re2c -o "$base.re2c.cpp" "$base.re")
    re2c_bytes=$(wc -c <"$base.re2c.cpp")
    gxx=$(compile g++ "$base.re2c.cpp" "$base.re2c.gxx.o")
    clangxx=$(compile clang++ "$base.re2c.cpp" "$base.re2c.clang.o")
    printf '| %s | re2c | %s | %s | %s | %s | |\n' "$name" "$re2c_time" "$re2c_bytes" "$gxx" "$clangxx"
  fi
done
