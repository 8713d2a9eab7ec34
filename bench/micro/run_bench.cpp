// One run over a ~16 MB line of numbers, eight ways, per input shape:
//   BM_engine         the Parser that the program runs: make_parser(..., kDirect)
//   BM_engine_pieces  that Parser's run fed the line in 64 KiB pieces, as a reader
//                     of a file or a pipe feeds it
//   BM_generated      that Parser's table emitted as C++ at build time
//                     (generated/numbers_parser.h), bound to the Parser's handlers
//   BM_generated_pieces  the generated parser fed the line in 64 KiB pieces
//   BM_engine_thunks  the Parser that make_parser returns without kDirect, calling
//                     every handler through its thunk
//   BM_table_run      the reference `run` over the same collapsed table
//   BM_hand_loop      the hand-written loop of hand_loop.h
//   BM_hand_calls     that loop calling the handlers through pointers (hand_calls.h)
// Each first checks that all eight give the generator's total, bit for bit, and
// reports an error instead of a speed when one does not. ratios.py turns the
// medians into the engine/hand-loop ratio (see README.md).

#include <benchmark/benchmark.h>

#include <bit>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "bench/micro/hand_calls.h"
#include "bench/micro/hand_loop.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "engine/runner.h"
#include "generated/numbers_parser.h"
#include "numbers/number_grammar.h"
#include "numbers/numbers_gen.h"

namespace {

using numbers_gen::Shape;

constexpr std::size_t kLineSize = 16'000'000;

double current_total() { return numbers_bench::total; }
double no_total() { return -1.0; }

const auto& numbers_parser() {
  static const auto parser =
      tabparse::make_parser(current_total, no_total, numbers_bench::numbers(), numbers_bench::kDirect);
  return parser;
}
const auto& numbers_parser_through_thunks() {
  static const auto parser = tabparse::make_parser(current_total, no_total, numbers_bench::numbers());
  return parser;
}

const auto& numbers_generated() {
  static const auto parser = tabparse::bind_generated<numbers_bench::NumbersParser>(numbers_parser());
  return parser;
}

double engine_total(const std::string& line) { return numbers_parser()(line); }
double generated_total(const std::string& line) { return numbers_generated()(line); }
double engine_thunks_total(const std::string& line) { return numbers_parser_through_thunks()(line); }
template <class P>
double pieces_total(const P& parser, const std::string& line) {
  constexpr std::size_t kPiece = 64 * 1024;
  auto run = parser.start();
  const std::string_view text(line);
  for (std::size_t at = 0; at < text.size(); at += kPiece)
    if (auto ended = run.feed(text.substr(at, std::min(kPiece, text.size() - at)))) return ended->result;
  return run.finish();
}
double engine_pieces_total(const std::string& line) { return pieces_total(numbers_parser(), line); }
double generated_pieces_total(const std::string& line) { return pieces_total(numbers_generated(), line); }
double table_total(const std::string& line) {
  static const tabparse::TransitionTable table = numbers_parser().table();
  return tabparse::run(current_total, no_total, table, line);
}
double hand_total(const std::string& line) { return numbers_bench::hand_loop(line); }
double hand_calls_total(const std::string& line) {
  return numbers_bench::hand_calls(line, numbers_bench::handler_pointers());
}

struct Input {
  numbers_gen::Line line;
  bool exact = false;  // all eight ways give line.total, bit for bit
};

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Made once per shape and checked before anything is timed.
const Input& input(Shape shape) {
  static std::map<Shape, Input> made;
  auto [it, fresh] = made.try_emplace(shape);
  if (fresh) {
    it->second.line = numbers_gen::generate({.seed = numbers_gen::kDefaultSeed, .size = kLineSize, .shape = shape});
    const std::string& text = it->second.line.text;
    const double expected = it->second.line.total;
    it->second.exact = same_bits(engine_total(text), expected) && same_bits(engine_pieces_total(text), expected) &&
                       same_bits(generated_total(text), expected) &&
                       same_bits(generated_pieces_total(text), expected) &&
                       same_bits(engine_thunks_total(text), expected) &&
                       same_bits(table_total(text), expected) &&
                       same_bits(hand_total(text), expected) && same_bits(hand_calls_total(text), expected);
  }
  return it->second;
}

template <double (*Total)(const std::string&)>
void measure(benchmark::State& state, Shape shape) {
  const Input& in = input(shape);
  if (!in.exact) {
    state.SkipWithError("totals differ between the engines, the generated parser, the table run and the hand loops");
    return;
  }
  for (auto _ : state) {
    double total = Total(in.line.text);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(in.line.text.size()));
}

void BM_engine(benchmark::State& state, Shape shape) { measure<engine_total>(state, shape); }
void BM_engine_pieces(benchmark::State& state, Shape shape) { measure<engine_pieces_total>(state, shape); }
void BM_generated(benchmark::State& state, Shape shape) { measure<generated_total>(state, shape); }
void BM_generated_pieces(benchmark::State& state, Shape shape) { measure<generated_pieces_total>(state, shape); }
void BM_engine_thunks(benchmark::State& state, Shape shape) { measure<engine_thunks_total>(state, shape); }
void BM_table_run(benchmark::State& state, Shape shape) { measure<table_total>(state, shape); }
void BM_hand_loop(benchmark::State& state, Shape shape) { measure<hand_total>(state, shape); }
void BM_hand_calls(benchmark::State& state, Shape shape) { measure<hand_calls_total>(state, shape); }

#define SHAPES(bm)                                   \
  BENCHMARK_CAPTURE(bm, mixed, Shape::Mixed)         \
      ->Unit(benchmark::kMillisecond);               \
  BENCHMARK_CAPTURE(bm, digits, Shape::DigitHeavy)   \
      ->Unit(benchmark::kMillisecond);               \
  BENCHMARK_CAPTURE(bm, short, Shape::Short)->Unit(benchmark::kMillisecond)

SHAPES(BM_engine);
SHAPES(BM_engine_pieces);
SHAPES(BM_generated);
SHAPES(BM_generated_pieces);
SHAPES(BM_engine_thunks);
SHAPES(BM_table_run);
SHAPES(BM_hand_loop);
SHAPES(BM_hand_calls);

}  // namespace
