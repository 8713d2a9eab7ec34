// Fuzzes the generated form of the benchmark grammar: for any line, the code that
// the build emitted for `numbers` (generated/numbers_parser.h), bound to the
// Parser, must succeed and leave in `total` exactly, bit for bit, what the
// byte-loop reference computes, over the whole line and over the line in pieces
// (of a length that the line's own length picks); and parse() and the diagnosis
// through the bound parser must say what the Parser's say.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/generated.h"
#include "engine/parser.h"
#include "generated/numbers_parser.h"
#include "numbers/number_grammar.h"
#include "tests/fuzz/check.h"
#include "tests/support/reference_sum.h"

namespace {

void check_total(double expected, const char* how) {
  if (std::bit_cast<std::uint64_t>(numbers_bench::total) != std::bit_cast<std::uint64_t>(expected)) {
    char message[160];
    std::snprintf(message, sizeof message, "total %.17g %s, reference %.17g", numbers_bench::total, how, expected);
    tabparse::fuzz::fail(message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto parser = tabparse::make_parser([] { return true; }, [] { return false; },
                                                   numbers_bench::numbers(), numbers_bench::kDirect);
  static const auto generated = tabparse::bind_generated<numbers_bench::NumbersParser>(parser);
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const double expected = tabparse::testing::reference_sum(line);
  numbers_bench::total = 12345.0;  // a run must reset it, whatever the last run left
  tabparse::fuzz::expect(generated(line), "a generated run over numbers ended in failure");
  check_total(expected, "from the generated code");

  // Pieces of one length, 1..7, all but the last.
  const std::size_t piece = 1 + size % 7;
  numbers_bench::total = 12345.0;
  auto run = generated.start();
  bool ended = false;
  for (std::size_t at = 0; at < line.size() && !ended; at += piece)
    if (auto exit = run.feed(line.substr(at, piece))) {
      tabparse::fuzz::expect(exit->result, "a generated run over numbers in pieces ended in failure");
      ended = true;
    }
  if (!ended) tabparse::fuzz::expect(run.finish(), "a generated run over numbers in pieces ended in failure");
  check_total(expected, "from the generated code in pieces");

  const tabparse::Ended<bool> by_code = generated.parse(line);
  const tabparse::Ended<bool> by_parser = parser.parse(line);
  if (by_code.result != by_parser.result || by_code.consumed != by_parser.consumed)
    tabparse::fuzz::fail("parse() through the generated code stopped after " + std::to_string(by_code.consumed) +
                         " bytes, through the Parser after " + std::to_string(by_parser.consumed));
  if (generated.diagnose(line) != parser.diagnose(line))
    tabparse::fuzz::fail("the bound parser's diagnosis differs from the Parser's");
  return 0;
}
