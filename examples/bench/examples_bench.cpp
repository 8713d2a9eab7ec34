// Each example's parser over a typical input, four ways:
//   BM_<format>_engine     the Parser built at run time (make_parser with kDirect),
//                          one run over the whole text, as the program runs it
//   BM_<format>_pieces     that Parser fed the text in pieces of 64 KiB, keeping
//                          the place of each piece for a diagnosis, as the program
//                          with --pieces 65536 feeds what it reads
//   BM_<format>_generated  the same grammar generated as C++ at build time, bound to it
//   BM_<format>_hand       a loop written by hand for the same job (hand_parse), making
//                          the same calls on the same Reader
// and, for records, BM_records_bytes_{engine,pieces,generated}: the same three ways
// over the grammar whose handlers take each byte of a key or value
// (bench/records_bytes.h), against which the captures are timed.
// Before anything is timed, the ways are run once and must agree on everything the
// Reader adds up and on the bytes read; a disagreement turns the format's benchmarks
// into errors. examples/README.md says how to turn the medians into ratios.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/generated.h"
#include "engine/parser.h"
#include "examples/bench/records_bytes.h"
#include "examples/bench/summary.h"
#include "examples/bench/texts.h"
#include "examples/common/text_run.h"
#include "examples/csv/csv.h"
#include "examples/http/http.h"
#include "examples/records/records.h"
#include "generated/csv_parser.h"
#include "generated/head_parser.h"
#include "generated/records_bytes_parser.h"
#include "generated/records_parser.h"

namespace {

using examples_bench::csv_text;
using examples_bench::http_text;
using examples_bench::records_text;

using examples_bench::Summary;

bool accept() { return true; }
bool reject() { return false; }

// A format's Reader, its Parser and the generated parser bound to it, made once.
template <class Reader, class Code, class Grammar, class Direct>
struct Forms {
  Forms(Grammar grammar, Direct direct)
      : parser(tabparse::make_parser(accept, reject, grammar(reader), direct)),
        generated(tabparse::bind_generated<Code>(parser)) {}
  Reader reader;
  decltype(tabparse::make_parser(accept, reject, std::declval<Grammar>()(std::declval<Reader&>()),
                                 std::declval<Direct>())) parser;
  decltype(tabparse::bind_generated<Code>(parser)) generated;
};

template <class P, class Reader, class Sum>
Summary by_whole(const P& parser, Reader& reader, const std::string& text, Sum sum) {
  reader = Reader();
  const examples::Ran ran = examples::run_whole(parser, text);
  Summary summary = sum(reader);
  summary.ok = !ran.error;
  summary.consumed = ran.consumed;
  return summary;
}

template <class P, class Reader, class Sum>
Summary by_pieces(const P& parser, Reader& reader, const std::string& text, Sum sum) {
  constexpr std::size_t kPiece = 64 * 1024;
  reader = Reader();
  examples::PieceRun run(parser);
  std::optional<examples::Ran> ended;
  for (std::size_t at = 0; !ended && at < text.size(); at += kPiece)
    ended = run.feed(std::string_view(text).substr(at, kPiece));
  const examples::Ran ran = ended ? *ended : run.finish();
  Summary summary = sum(reader);
  summary.ok = !ran.error;
  summary.consumed = ran.consumed;
  return summary;
}

template <class Reader, class HandParse, class Sum>
Summary by_hand(Reader& reader, const std::string& text, HandParse hand_parse, Sum sum) {
  reader = Reader();
  const auto result = hand_parse(text, reader);
  Summary summary = sum(reader);
  summary.ok = result.ok;
  summary.consumed = result.consumed;
  return summary;
}

auto& records_forms() {
  static Forms<records::Reader, records::RecordsParser, decltype(&records::records_grammar),
               std::remove_const_t<decltype(records::kDirect)>>
      forms(&records::records_grammar, records::kDirect);
  return forms;
}
auto& records_bytes_forms() {
  static Forms<records_bytes::Reader, records_bytes::RecordsBytesParser, decltype(&records_bytes::records_grammar),
               std::remove_const_t<decltype(records_bytes::kDirect)>>
      forms(&records_bytes::records_grammar, records_bytes::kDirect);
  return forms;
}
auto& csv_forms() {
  static Forms<csv::Reader, csv::CsvParser, decltype(&csv::csv_grammar), std::remove_const_t<decltype(csv::kDirect)>>
      forms(&csv::csv_grammar, csv::kDirect);
  return forms;
}
auto& http_forms() {
  static Forms<http::Reader, http::HeadParser, decltype(&http::head_grammar),
               std::remove_const_t<decltype(http::kDirect)>>
      forms(&http::head_grammar, http::kDirect);
  return forms;
}

Summary records_bytes_sum(const records_bytes::Reader& r) {
  return {.units = r.records(), .number_sum = r.number_sum(), .text_bytes = r.text_bytes()};
}
using examples_bench::csv_sum;
using examples_bench::http_sum;
using examples_bench::records_sum;

enum class Way { Engine, Pieces, Generated, Hand };

// One way over a format's text, from a fresh Reader.
template <class F, class Sum, class HandParse>
Summary run_way(Way way, F& f, const std::string& text, Sum sum, HandParse hand_parse) {
  switch (way) {
    case Way::Engine:
      return by_whole(f.parser, f.reader, text, sum);
    case Way::Pieces:
      return by_pieces(f.parser, f.reader, text, sum);
    case Way::Generated:
      return by_whole(f.generated, f.reader, text, sum);
    case Way::Hand:
      if constexpr (!std::is_null_pointer_v<HandParse>) return by_hand(f.reader, text, hand_parse, sum);
      break;
  }
  return {};
}

Summary records_run(Way way, const std::string& text) {
  return run_way(way, records_forms(), text, records_sum, records::hand_parse);
}
// No hand loop of its own: the hand way is records'.
Summary records_bytes_run(Way way, const std::string& text) {
  if (way == Way::Hand) return records_run(way, text);
  return run_way(way, records_bytes_forms(), text, records_bytes_sum, nullptr);
}
Summary csv_run(Way way, const std::string& text) { return run_way(way, csv_forms(), text, csv_sum, csv::hand_parse); }
Summary http_run(Way way, const std::string& text) {
  return run_way(way, http_forms(), text, http_sum, http::hand_parse);
}

// The text of a format, once the three ways agree on it; null when they do not.
const std::string* checked(Summary (*run)(Way, const std::string&), const std::string& text) {
  const Summary hand = run(Way::Hand, text);
  const bool agree =
      hand.ok && run(Way::Engine, text) == hand && run(Way::Pieces, text) == hand && run(Way::Generated, text) == hand;
  return agree ? &text : nullptr;
}

template <Summary (*kRun)(Way, const std::string&)>
void measure(benchmark::State& state, Way way, const std::string* text) {
  if (text == nullptr) {
    state.SkipWithError(
        "the engine (whole or in pieces), the generated parser and the hand loop disagree on this input");
    return;
  }
  for (auto _ : state) {
    Summary summary = kRun(way, *text);
    benchmark::DoNotOptimize(summary);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text->size()));
}

const std::string* records_input() {
  static const std::string text = records_text();
  static const std::string* input = checked(records_run, text);
  return input;
}
const std::string* records_bytes_input() {
  static const std::string* input = records_input() == nullptr ? nullptr : checked(records_bytes_run, *records_input());
  return input;
}
const std::string* csv_input() {
  static const std::string text = csv_text();
  static const std::string* input = checked(csv_run, text);
  return input;
}
const std::string* http_input() {
  static const std::string* input = checked(http_run, http_text());
  return input;
}

void BM_records_engine(benchmark::State& s) { measure<records_run>(s, Way::Engine, records_input()); }
void BM_records_pieces(benchmark::State& s) { measure<records_run>(s, Way::Pieces, records_input()); }
void BM_records_generated(benchmark::State& s) { measure<records_run>(s, Way::Generated, records_input()); }
void BM_records_hand(benchmark::State& s) { measure<records_run>(s, Way::Hand, records_input()); }
void BM_records_bytes_engine(benchmark::State& s) { measure<records_bytes_run>(s, Way::Engine, records_bytes_input()); }
void BM_records_bytes_pieces(benchmark::State& s) { measure<records_bytes_run>(s, Way::Pieces, records_bytes_input()); }
void BM_records_bytes_generated(benchmark::State& s) {
  measure<records_bytes_run>(s, Way::Generated, records_bytes_input());
}
void BM_csv_engine(benchmark::State& s) { measure<csv_run>(s, Way::Engine, csv_input()); }
void BM_csv_pieces(benchmark::State& s) { measure<csv_run>(s, Way::Pieces, csv_input()); }
void BM_csv_generated(benchmark::State& s) { measure<csv_run>(s, Way::Generated, csv_input()); }
void BM_csv_hand(benchmark::State& s) { measure<csv_run>(s, Way::Hand, csv_input()); }
void BM_http_engine(benchmark::State& s) { measure<http_run>(s, Way::Engine, http_input()); }
void BM_http_pieces(benchmark::State& s) { measure<http_run>(s, Way::Pieces, http_input()); }
void BM_http_generated(benchmark::State& s) { measure<http_run>(s, Way::Generated, http_input()); }
void BM_http_hand(benchmark::State& s) { measure<http_run>(s, Way::Hand, http_input()); }

BENCHMARK(BM_records_engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_records_pieces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_records_generated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_records_hand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_records_bytes_engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_records_bytes_pieces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_records_bytes_generated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_csv_engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_csv_pieces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_csv_generated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_csv_hand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_http_engine);
BENCHMARK(BM_http_pieces);
BENCHMARK(BM_http_generated);
BENCHMARK(BM_http_hand);

}  // namespace
