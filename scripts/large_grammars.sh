#!/usr/bin/env bash
# Emits large grammars (bench/large) and measures what they cost and how they run,
# beside the lexer generator re2c on the same word lists, in one run, as one table:
#   keywords:N  N random words joined by one alt (only a few dozen of them reachable)
#   trie:N      N distinct words as one keywords(...) set, every one in the text
#   lexer       a tokenizer for C with its reserved words told apart from names
#   heads       HTTP/1.1 request heads, their header names told apart among the
#               standard ones
# For each: the emitter's CPU time and the emitting process's peak memory, the
# header's bytes, g++ -O2 and clang++ -O2 CPU time and peak memory compiling
# bench/large/large_run.cpp against it, and the run speed of the generated form
# against the Program (median of ROUNDS over BYTES of text, MB/s). For the word
# lists, the same for re2c: its time, its output's bytes, the same compiles of that
# output and its run speed on the same text. Compiles run one at a time, each
# stopped after TIMEOUT seconds of wall time and at MEMORY_GB of address space;
# one stopped so is recorded as "> TIMEOUT s" or "> MEMORY_GB GB", and what needs
# its object is left blank. The machine is shared: compare ratios from one run.
#
#   bash scripts/large_grammars.sh [BUILD_DIR]          (default build; needs re2c, clang++)
#   SHAPES="keywords:1000 trie:1000 lexer heads" TIMEOUT=600 bash scripts/large_grammars.sh
#   SHAPES="trie:50000:emit" bash scripts/large_grammars.sh   # :emit: emit only
#
# Defaults: SHAPES="keywords:1000 trie:1000 lexer heads keywords:10000 trie:10000
# keywords:50000 trie:50000", TIMEOUT=600, MEMORY_GB=12, ROUNDS=5, BYTES=8000000.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$build/large-grammars
shapes=${SHAPES:-keywords:1000 trie:1000 lexer heads keywords:10000 trie:10000 keywords:50000 trie:50000}
timeout_s=${TIMEOUT:-600}
memory_gb=${MEMORY_GB:-12}
rounds=${ROUNDS:-5}
bytes=${BYTES:-8000000}
mkdir -p "$work"
[[ -n ${NO_BUILD:-} ]] || cmake --build "$build" --target large_emit large_grammars tabparse_engine >/dev/null
libs=("$build/bench/large/liblarge_grammars.a" "$build/engine/libtabparse.a")

# Runs a command under the time and memory limits and /usr/bin/time; prints "CPU
# seconds, peak MB" of it and its children, or why it was stopped (status 1).
measure() {
  local status=0
  (
    ulimit -v $((memory_gb * 1024 * 1024))
    exec timeout -k 10 "$timeout_s" /usr/bin/time -f "%U %S %M" -o "$work/time.txt" "$@"
  ) >"$work/out.txt" 2>"$work/err.txt" || status=$?
  if ((status == 124 || status == 137)); then
    printf '> %s s' "$timeout_s"
    return 1
  elif ((status != 0)); then
    if grep -qiE 'memory|bad_alloc|cannot allocate' "$work/err.txt"; then
      printf '> %s GB' "$memory_gb"
    else
      # The first error, or the signal that /usr/bin/time reports.
      local why
      why=$(cat "$work/err.txt" "$work/time.txt" 2>/dev/null | grep -m1 -iE 'error|killed|signal' | cut -c1-100)
      printf 'failed (%s)' "${why:-exit status $status}"
    fi
    return 1
  fi
  awk '{printf "%.1f s, %.0f MB", $1 + $2, $3 / 1024}' "$work/time.txt"
}

compile() {  # compiler, source, object, extra flags...
  local cxx=$1 src=$2 obj=$3
  shift 3
  rm -f "$obj"
  measure "$cxx" -std=c++20 -O2 -I. "$@" -c "$src" -o "$obj"
}

commas() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -m), $(nproc) cores; $(g++ --version | head -1);" \
  "$(clang++ --version | head -1); $(re2c --version)"
echo
# What a compile of large_run.cpp costs without a large header: the engine's share.
base=$work/base
"$build/bench/large/large_emit" trie 10 "$base.h" "$base.words" "$base.txt" 1000 >/dev/null
echo "large_run.cpp against the header of 10 words (the engine's share of each compile):" \
  "g++ -O2 $(compile g++ bench/large/large_run.cpp "$base.o" -DLARGE_HEADER="\"$base.h\"" || true)," \
  "clang++ -O2 $(compile clang++ bench/large/large_run.cpp "$base.o" -DLARGE_HEADER="\"$base.h\"" || true)."
echo
printf '| grammar | form | emit (CPU; peak) | bytes | g++ -O2 (CPU, peak) | clang++ -O2 (CPU, peak) | run (MB/s) |\n'
printf '|---|---|---|---:|---|---|---|\n'
for spec in $shapes; do
  IFS=: read -r shape count only <<<"$spec"
  count=${count:-0}
  base=$work/$shape$count
  emitted=$(measure "$build/bench/large/large_emit" "$shape" "$count" "$base.h" "$base.words" "$base.txt" "$bytes") ||
    { printf '| %s %s | tabparse | %s | | | | |\n' "$shape" "$count" "$emitted"; continue; }
  read -r rows classes words emit_s < <(awk '{print $2, $4, $6, $10}' "$work/out.txt")
  peak=${emitted#*, }
  if [[ $shape == lexer ]]; then
    name="C lexer ($(commas "$rows") rows, $classes classes)"
  elif [[ $shape == heads ]]; then
    name="HTTP request heads ($(commas "$rows") rows, $classes classes)"
  else
    name="$shape $(commas "$count") ($(commas "$rows") rows, $classes classes, $(commas "$words") words in the text)"
  fi
  header_bytes=$(commas "$(wc -c <"$base.h")")
  gxx='' clangxx='' run=''
  if [[ $only != emit ]]; then
    gxx=$(compile g++ bench/large/large_run.cpp "$base.gxx.o" -DLARGE_HEADER="\"$base.h\"") || true
    clangxx=$(compile clang++ bench/large/large_run.cpp "$base.clang.o" -DLARGE_HEADER="\"$base.h\"") || true
    if [[ -f $base.gxx.o ]]; then
      g++ -o "$base.run" "$base.gxx.o" "${libs[@]}"
      run=$("$base.run" "$shape" "$count" "$base.txt" "$rounds" |
        awk '{printf "Program %s -> generated %s (%sx)", $4, $6, $8}')
    fi
  fi
  printf '| %s | tabparse | %s s; %s | %s | %s | %s | %s |\n' "$name" "$emit_s" "$peak" "$header_bytes" "$gxx" \
    "$clangxx" "$run"
  [[ $shape != lexer && $shape != heads ]] || continue  # no word list for re2c
  bash bench/large/re2c_words.sh "$base.words" >"$base.re"
  # re2c recurses over the alternatives: on the default stack it crashes past some
  # tens of thousands of words, before it can say what it thinks of them.
  rm -f "$base.re2c.cpp"
  re2c_time=$(measure bash -c 'ulimit -s unlimited && exec re2c "$@"' re2c -o "$base.re2c.cpp" "$base.re") ||
    { printf '| %s %s | re2c | %s | | | | |\n' "$shape" "$(commas "$count")" "$re2c_time"; continue; }
  re2c_bytes=$(commas "$(wc -c <"$base.re2c.cpp")")
  gxx='' clangxx='' run=''
  if [[ $only != emit ]]; then
    gxx=$(compile g++ "$base.re2c.cpp" "$base.re2c.gxx.o") || true
    clangxx=$(compile clang++ "$base.re2c.cpp" "$base.re2c.clang.o") || true
    if [[ -f $base.re2c.gxx.o ]]; then
      g++ -std=c++20 -O2 -o "$base.re2c.run" bench/large/re2c_run.cpp "$base.re2c.gxx.o"
      run=$("$base.re2c.run" "$base.txt" "$rounds" | awk '{print $4}')
    fi
  fi
  printf '| %s %s | re2c | %s | %s | %s | %s | %s |\n' "$shape" "$(commas "$count")" "${re2c_time/,/;}" \
    "$re2c_bytes" "$gxx" "$clangxx" "$run"
done
