#!/usr/bin/env bash
# Measures the large grammars (bench/large) beside the tools a user would pick
# instead of this engine (bench/large/peers), on the same text, as one table: per
# grammar, the generated form and the Program (bench/large/large_run.cpp against
# the emitted header) compiled by g++ -O2 and by clang++ -O2, and each peer: re2c
# and flex -Cf for the C lexer, the SSE2 hand loop and http-parser for the request
# heads, re2c and Hyperscan's literal mode for the word lists. Every program checks
# that its forms count what the grammar's Program counts before it times them. A
# second table gives each of the engine's forms, whole and fed in 64 KiB pieces,
# compiled by clang++ as a share of the same form compiled by g++.
#
# Each run is one thread on one text of BYTES. The rounds are interleaved: in each
# of ROUNDS rounds every program runs once, in turn, and reports the median of
# PASSES passes over the text of each of its forms (a program's forms take turns
# too); the table gives the median of the rounds in MB/s, and beside each peer the
# generated form's speed (g++) over the peer's. The machine may be shared: compare
# ratios from one run.
#
#   bash scripts/large_peers.sh [BUILD_DIR]     (default build: the tests preset's, -O2)
#   SHAPES="lexer heads" ROUNDS=3 bash scripts/large_peers.sh
#
# Defaults: SHAPES="lexer heads trie:10000 keywords:10000", ROUNDS=7, PASSES=3,
# BYTES=8000000. The peers are those the build made, with its flags (the header
# says which).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$build/large-peers
shapes=${SHAPES:-lexer heads trie:10000 keywords:10000}
rounds=${ROUNDS:-7}
passes=${PASSES:-3}
bytes=${BYTES:-8000000}
mkdir -p "$work"
command_line="$0${1:+ $1} (SHAPES=\"$shapes\" ROUNDS=$rounds PASSES=$passes BYTES=$bytes)"
[[ -n ${NO_BUILD:-} ]] || cmake --build "$build" --target large_emit large_grammars tabparse_engine large_peers >/dev/null
libs=("$build/bench/large/liblarge_grammars.a" "$build/engine/libtabparse.a")

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
build_type=$(cache_value CMAKE_BUILD_TYPE)
peer_flags=$(echo $(cache_value CMAKE_CXX_FLAGS) $(cache_value "CMAKE_CXX_FLAGS_${build_type^^}"))

commas() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {print NR ? v[int((NR + 1) / 2)] : ""}'; }
shown() { [[ -n $1 ]] && commas "$(printf '%.0f' "$1")"; }

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
  "$(uname -m); shared with other work, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo "$(g++ --version | head -1); $(clang++ --version | head -1); $(re2c --version); $(flex --version)"
echo "the engine's forms: large_run.cpp at -O2 by each compiler; the peers: g++ $peer_flags ($build, $build_type);" \
  "re2c's word-list matchers: g++ -O2"
echo "command: bash $command_line"
echo
printf '| grammar | generated, g++ | generated, clang | Program, g++ | Program, clang | peers (MB/s; generated g++ / peer) |\n'
printf '|---|---:|---:|---:|---:|---|\n'
shares=()
for spec in $shapes; do
  IFS=: read -r shape count <<<"$spec"
  count=${count:-0}
  base=$work/$shape$count
  echo "large_peers.sh: $spec: emitting and compiling" >&2
  emitted=$("$build/bench/large/large_emit" "$shape" "$count" "$base.h" "$base.words" "$base.txt" "$bytes")
  read -r rows classes words < <(awk '{print $2, $4, $6}' <<<"$emitted")
  case $shape in
    lexer) name="C lexer ($(commas "$rows") rows, $classes classes)" ;;
    heads) name="HTTP request heads ($(commas "$rows") rows, $classes classes)" ;;
    trie) name="trie of $(commas "$count") words ($(commas "$rows") rows, $classes classes)" ;;
    keywords) name="$(commas "$count") keywords by alt ($(commas "$rows") rows, $(commas "$words") words in the text)" ;;
    *) name=$spec ;;
  esac
  for cxx in g++ clang++; do
    "$cxx" -std=c++20 -O2 -I. -DLARGE_HEADER="\"$base.h\"" -c bench/large/large_run.cpp -o "$base.$cxx.o"
    "$cxx" -o "$base.$cxx.run" "$base.$cxx.o" "${libs[@]}"
  done
  re2c_words=''
  if [[ $shape == trie || $shape == keywords ]]; then
    bash bench/large/re2c_words.sh "$base.words" >"$base.re"
    # re2c recurses over the alternatives: past some thousands of words it needs
    # more than the default stack.
    (ulimit -s unlimited && re2c -o "$base.re2c.cpp" "$base.re")
    g++ -std=c++20 -O2 -c "$base.re2c.cpp" -o "$base.re2c.o"
    g++ -std=c++20 -O2 -o "$base.re2c.run" bench/large/re2c_run.cpp "$base.re2c.o"
    re2c_words=1
  fi

  declare -A mbs=()
  peers=()
  for ((round = 1; round <= rounds; ++round)); do
    echo "large_peers.sh: $spec: round $round of $rounds" >&2
    for cxx in g++ clang++; do
      out=$("$base.$cxx.run" "$shape" "$count" "$base.txt" "$passes")
      mbs[program_$cxx]+=" $(awk '{print $4}' <<<"$out")"
      mbs[generated_$cxx]+=" $(awk '{print $6}' <<<"$out")"
      mbs[program_pieces_$cxx]+=" $(awk '{print $10}' <<<"$out")"
      mbs[generated_pieces_$cxx]+=" $(awk '{print $12}' <<<"$out")"
    done
    if [[ -n $re2c_words ]]; then
      ((round > 1)) || peers+=("re2c")
      out=$("$base.re2c.run" "$base.txt" "$passes")
      mbs[re2c]+=" $(awk '{print $4}' <<<"$out")"
    fi
    out=$("$build/bench/large/peers/large_peers" "$shape" "$count" "$base.txt" "$passes")
    while IFS=$'\t' read -r peer speed; do
      ((round > 1)) || peers+=("$peer")
      mbs[$peer]+=" $speed"
    done <<<"$out"
  done

  generated=$(median <<<"${mbs[generated_g++]}")
  cells=()
  for peer in "${peers[@]}"; do
    speed=$(median <<<"${mbs[$peer]}")
    cells+=("$peer $(shown "$speed") ($(awk -v g="$generated" -v p="$speed" 'BEGIN {printf "%.2fx", g / p}'))")
  done
  peer_cell=$(printf '%s; ' "${cells[@]}")
  printf '| %s | %s | %s | %s | %s | %s |\n' "$name" "$(shown "$generated")" \
    "$(shown "$(median <<<"${mbs[generated_clang++]}")")" "$(shown "$(median <<<"${mbs[program_g++]}")")" \
    "$(shown "$(median <<<"${mbs[program_clang++]}")")" "${peer_cell%; }"
  share() {
    awk -v c="$(median <<<"${mbs[${1}_clang++]}")" -v g="$(median <<<"${mbs[${1}_g++]}")" 'BEGIN {printf "%.2f", c / g}'
  }
  shares+=("$(printf '| %s | %s | %s | %s | %s |' "$name" "$(share generated)" "$(share generated_pieces)" \
    "$(share program)" "$(share program_pieces)")")
  unset mbs
done
echo
echo "clang++ -O2 as a share of g++ -O2, each form's medians from the same rounds:"
echo
printf '| grammar | generated | generated in pieces | Program | Program in pieces |\n'
printf '|---|---:|---:|---:|---:|\n'
printf '%s\n' "${shares[@]}"
