// What a capture costs against the per-byte handlers it replaces, on records of
// `key=value;` (record_grammars.h): the Program and the generated code, over the
// whole text and in pieces of 64 KiB, each grammar with its handlers called
// directly; and what handing a capture over as a view saves against copying it
// out of the piece first, as a run that always copied would.
//
//   build/bench/micro/micro_bench --benchmark_filter=BM_records --benchmark_repetitions=7
//                                 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "bench/micro/record_grammars.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "generated/record_bytes_parser.h"
#include "generated/record_captures_parser.h"

namespace {

using namespace record_bench;

// The handlers leave their result in the global checksum, so the accept callback only has to read
// it once the input has ended. Since all the parsers share that global, one run must finish before
// the next starts.
std::uint64_t current_checksum() { return checksum; }
// A rejected text yields 0, which bm reports as an error unless the hand loop's checksum is 0 too.
std::uint64_t no_checksum() { return 0; }

// About 16 MB of records: keys of 1..12 bytes, values of 1..20, a line end now and then.
const std::string& records_text() {
  static const std::string text = [] {
    // The fixed seed gives the same text in every process, so timings from separate runs can be
    // compared.
    std::mt19937 rng(42);
    std::string out;
    const std::string key_bytes = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    const std::string value_bytes = "abcdefghijklmnopqrstuvwxyz0123456789.-";
    // The size is tested before a record is added, so the text ends on a whole record. The longest
    // record has 12 + 1 + 20 + 1 + 1 = 35 bytes, so the text overshoots by 34 bytes at most.
    while (out.size() < 16'000'000) {
      out += static_cast<char>('a' + rng() % 26);
      for (std::size_t n = rng() % 12; n > 0; --n) out += key_bytes[rng() % key_bytes.size()];
      out += '=';
      // The 1 + keeps a value from being empty, which many1 in the grammars would reject.
      for (std::size_t n = 1 + rng() % 20; n > 0; --n) out += value_bytes[rng() % value_bytes.size()];
      out += ';';
      if (rng() % 4 == 0) out += '\n';
    }
    return out;
  }();
  return text;
}

// Built on the first call, which bm makes in its check, so construction stays out of the timed
// loop.
const auto& bytes_parser() {
  static const auto parser = tabparse::make_parser(current_checksum, no_checksum, bytes_grammar(), kBytesDirect);
  return parser;
}
const auto& captures_parser() {
  static const auto parser = tabparse::make_parser(current_checksum, no_checksum, captures_grammar(), kCapturesDirect);
  return parser;
}
const auto& bytes_generated() {
  // Calling bytes_parser() here completes that parser first, so it is also destroyed after this
  // one.
  static const auto parser = tabparse::bind_generated<record_bench::RecordBytesParser>(bytes_parser());
  return parser;
}
const auto& captures_generated() {
  static const auto parser = tabparse::bind_generated<record_bench::RecordCapturesParser>(captures_parser());
  return parser;
}

template <class P>
std::uint64_t in_pieces(const P& parser, std::string_view text) {
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  auto run = parser.start();
  // substr shortens the last piece: 150,000 bytes are fed as 65,536, 65,536 and 18,928. A run that
  // ends early returns its result from feed, and the rest of the text is skipped.
  for (std::size_t at = 0; at < text.size(); at += kPiece)
    if (auto ended = run.feed(text.substr(at, kPiece))) return ended->result;
  return run.finish();
}

// A capture copied out of the piece before its handler sees it: what a run that
// always copied would cost at the least, into a buffer it keeps.
std::string copied;
void key_copied(std::string_view text) {
  // assign reuses the string's capacity, so once it has grown to the longest capture the cost is
  // the copy and not an allocation.
  copied.assign(text);
  add(copied);
}
void value_copied(std::string_view text) {
  copied.assign(text);
  add(copied);
}
using KeyCopied = HandlerOf<&key_copied>;
using ValueCopied = HandlerOf<&value_copied>;
// Same grammar as captures_grammar but for the two text handlers, so the gap between their timings
// is the price of copying. A change to one grammar must be made in the other.
const auto& copying_parser() {
  static const auto parser = [] {
    using namespace tabparse;
    const Automaton letter_ = alt({range('a', 'z'), range('A', 'Z')});
    const Automaton key_rest_ = alt({range('a', 'z'), range('A', 'Z'), range('0', '9'), chr('_')});
    const Automaton value_byte_ = alt({range('a', 'z'), range('A', 'Z'), range('0', '9'), chr('.'), chr('-')});
    const Automaton record =
        seq({capture(seq(letter_, many(key_rest_)), TextHandler(KeyCopied{}, "key_copied")), chr('='),
             capture(many1(value_byte_), TextHandler(ValueCopied{}, "value_copied")), chr(';')});
    // Reset runs on entry to the repetition. Without it each run would continue from the checksum
    // of the run before, and the check in bm would fail.
    return make_parser(current_checksum, no_checksum,
                       many_after(Handler(Reset{}, "reset"), seq(record, optional(chr('\n')))),
                       CallDirectly<Reset, KeyCopied, ValueCopied>{});
  }();
  return parser;
}

template <class Run>
void bm(benchmark::State& state, Run run) {
  const std::string& text = records_text();
  // Kept by value, because the run below overwrites the same global checksum.
  const std::uint64_t expected = hand_checksum(text);
  if (run(text) != expected) {
    state.SkipWithError("checksum differs from the hand loop's");
    return;
  }
  // DoNotOptimize keeps the result in use, so the compiler cannot drop the run.
  for (auto _ : state) benchmark::DoNotOptimize(run(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_records_bytes_engine(benchmark::State& s) {
  bm(s, [](std::string_view t) { return bytes_parser()(t); });
}
void BM_records_captures_engine(benchmark::State& s) {
  bm(s, [](std::string_view t) { return captures_parser()(t); });
}
void BM_records_bytes_generated(benchmark::State& s) {
  bm(s, [](std::string_view t) { return bytes_generated()(t); });
}
void BM_records_captures_generated(benchmark::State& s) {
  bm(s, [](std::string_view t) { return captures_generated()(t); });
}
// A key or value cut by a piece boundary goes on growing in its global string when the next piece
// arrives.
void BM_records_bytes_engine_pieces(benchmark::State& s) {
  bm(s, [](std::string_view t) { return in_pieces(bytes_parser(), t); });
}
// A boundary can fall inside a key or value, and then no single piece holds the whole capture.
void BM_records_captures_engine_pieces(benchmark::State& s) {
  bm(s, [](std::string_view t) { return in_pieces(captures_parser(), t); });
}
void BM_records_bytes_generated_pieces(benchmark::State& s) {
  bm(s, [](std::string_view t) { return in_pieces(bytes_generated(), t); });
}
void BM_records_captures_generated_pieces(benchmark::State& s) {
  bm(s, [](std::string_view t) { return in_pieces(captures_generated(), t); });
}
// To be read against BM_records_captures_engine, which also takes the whole text at once.
void BM_records_captures_copied_engine(benchmark::State& s) {
  bm(s, [](std::string_view t) { return copying_parser()(t); });
}
// Here the check in bm compares the hand loop with itself, so it always passes.
void BM_records_hand_loop(benchmark::State& s) {
  bm(s, [](std::string_view t) { return hand_checksum(t); });
}

}  // namespace

BENCHMARK(BM_records_bytes_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_records_captures_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_records_captures_copied_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_records_bytes_generated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_records_captures_generated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_records_bytes_engine_pieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_records_captures_engine_pieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_records_bytes_generated_pieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_records_captures_generated_pieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_records_hand_loop)->Unit(benchmark::kMillisecond);
