// What make_parser costs: elimination, tabulation, collapse, the checks and the
// Program, for the benchmark grammar and for three large ones. The "states"
// counter is the grammar's size before elimination.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/combinators.h"
#include "engine/parser.h"
#include "engine/run/program.h"
#include "numbers/number_grammar.h"

namespace {

using namespace tabparse;

int accepted() { return 1; }
int rejected() { return 0; }

Automaton two_chars(int i) { return seq(chr('a' + i % 26), chr('a' + (i / 26) % 26)); }

// alt(s0, alt(s1, ... alt(s1998, s1999))): 2,000 alternatives.
Automaton wide_alt() {
  Automaton a = two_chars(1999);
  for (int i = 1998; i >= 0; --i) a = alt(two_chars(i), a);
  return a;
}

// 1,000 combinators, each wrapping the last: a sequence step, an action on
// success, an ordered choice, a repetition with an entry action, by turns.
Automaton deep_nesting() {
  const Handler h([] {}, "h");
  Automaton a = chr('a');
  for (int i = 0; i < 1000; ++i) {
    switch (i % 4) {
      case 0: a = seq(chr('a' + i % 26), a); break;
      case 1: a = then_do(a, h); break;
      case 2: a = alt(a, chr('z')); break;
      default: a = many_after(h, seq(chr('b'), a)); break;
    }
  }
  return a;
}

// About 20,000 states: 620 numbers in a row.
Automaton many_numbers() {
  Automaton a = numbers_bench::number();
  while (a.size() < 20'000) a = seq(numbers_bench::number(), a);
  return a;
}

void construct(benchmark::State& state, const Automaton& a) {
  for (auto _ : state) {
    auto parser = make_parser(accepted, rejected, a);
    benchmark::DoNotOptimize(parser);
  }
  state.counters["states"] = static_cast<double>(a.size());
}

void BM_make_parser(benchmark::State& state, Automaton (*grammar)()) {
  const Automaton a = grammar();
  construct(state, a);
}

Automaton numbers_grammar() { return numbers_bench::numbers(); }

// The Program alone, from a finished table: its share of make_parser.
void BM_build_program(benchmark::State& state, Automaton (*grammar)()) {
  const CompactTable table = compile(grammar());
  for (auto _ : state) {
    Program program(table);
    benchmark::DoNotOptimize(program);
  }
  state.counters["rows"] = static_cast<double>(table.rows());
}

BENCHMARK_CAPTURE(BM_make_parser, numbers, numbers_grammar)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_make_parser, alt_of_2000_seqs, wide_alt)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_make_parser, nesting_of_1000, deep_nesting)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_make_parser, states_20000, many_numbers)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_build_program, alt_of_2000_seqs, wide_alt)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_build_program, states_20000, many_numbers)->Unit(benchmark::kMillisecond);

}  // namespace
