#!/usr/bin/env bash
# Whether a profile speeds a generated parser up: emits the examples' parsers and
# the benchmark's (numbers) three ways, as way 0 and way 1 without a profile (the
# same code under two names) and as way 2 with one, builds bench/profile/
# profile_ab.cpp over them four ways (g++ -O2 as is, and with functions, loops,
# jumps and labels aligned differently, which moves where the code lands) and runs
# each build RUNS times: each line gives each way's speed against way 0's, the
# median of ROUNDS timings taken in turn. Way 1 shows how far the code's place
# alone moves a figure; a profile's effect is what holds over every build.
#
#   bash scripts/profile_ab.sh [BUILD_DIR]      (default build, the tests preset's)
#   PROFILE=text bash scripts/profile_ab.sh     profiles cut from the measured texts
#
# PROFILE=own (the default) gives each example its own profile, the one
# examples/CMakeLists.txt gives it, and numbers the benchmark's; PROFILE=text
# gives records and CSV the first 20,000 bytes of the texts measured, HTTP its
# measured head. Defaults: ROUNDS=9, RUNS=2. The machine is shared: compare the
# ratios of one line.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$build/profile-ab
rounds=${ROUNDS:-9}
runs=${RUNS:-2}
profile=${PROFILE:-own}
mkdir -p "$work/generated"

hosts=(examples/records_parser_emit_RecordsParser examples/csv_parser_emit_CsvParser
       examples/http_parser_emit_HeadParser bench/numbers_parser_emit_NumbersParser)
targets=(records_grammar csv_grammar http_grammar examples_common numbers numbers_profile tabparse_engine)
for host in "${hosts[@]}"; do targets+=("$(basename "$host")"); done
cmake --build "$build" --target "${targets[@]}" >/dev/null
libs=("$build/examples/librecords_grammar.a" "$build/examples/libcsv_grammar.a" "$build/examples/libhttp_grammar.a"
      "$build/examples/libexamples_common.a" "$build/numbers/libnumbers.a" "$build/engine/libtabparse.a")
compile() {
  g++ -std=c++20 -O2 -DNDEBUG -ffp-contract=off "$@" -I. -I"$work" bench/profile/profile_ab.cpp "${libs[@]}"
}

"$build/bench/numbers_profile" "$work/numbers_profile.txt"
case $profile in
  own)
    profiles=(examples/records/sample.txt examples/csv/sample.csv examples/http/sample.txt)
    ;;
  text)
    compile -DPROFILE_AB_TEXTS -o "$work/profile_ab_texts"
    "$work/profile_ab_texts" --texts "$work"
    head -c 20000 "$work/records.txt" >"$work/records_profile.txt"
    head -c 20000 "$work/csv.txt" >"$work/csv_profile.txt"
    profiles=("$work/records_profile.txt" "$work/csv_profile.txt" "$work/http.txt")
    ;;
  *)
    echo "profile_ab: PROFILE is own or text, not $profile" >&2
    exit 2
    ;;
esac
profiles+=("$work/numbers_profile.txt")

headers=(records_v csv_v head_v numbers_v)
structs=(RecordsParser CsvParser HeadParser NumbersParser)
for i in "${!hosts[@]}"; do
  for way in 0 1 2; do
    with=()
    [[ $way == 2 ]] && with=(--profile "${profiles[$i]}")
    "$build/${hosts[$i]}" --output "$work/generated/${headers[$i]}$way.h" --name "${structs[$i]}" \
      --namespace "v$way" "${with[@]}"
  done
done

layouts=("" "-falign-functions=64" "-falign-functions=64 -falign-loops=32 -falign-jumps=32"
         "-falign-functions=32 -falign-labels=16")
for l in "${!layouts[@]}"; do
  # shellcheck disable=SC2086 # each layout is a list of flags
  compile ${layouts[$l]} -o "$work/profile_ab_$l" &
done
wait
echo "$(date -u +%F) $(uname -n), PROFILE=$profile; way 0, 1: no profile; way 2: with one"
for l in "${!layouts[@]}"; do
  for ((r = 1; r <= runs; ++r)); do
    echo "build $l (g++ -O2 ${layouts[$l]}), run $r:"
    "$work/profile_ab_$l" "$rounds"
  done
done
