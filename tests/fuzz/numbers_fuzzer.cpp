// Fuzzes the benchmark grammar: for any line, the compiled `numbers` parser must
// succeed and leave in `total` exactly, bit for bit, what the byte-loop reference
// computes (a NaN or a signed zero would show in the bits too), whether it calls
// the handlers through their thunks or directly, as the program does, or runs its
// full table through the plain runner. Every run over `numbers` succeeds, so its
// diagnosis is an acceptance where parse() says the run stopped.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/diagnose.h"
#include "engine/parser.h"
#include "engine/runner.h"
#include "engine/tables.h"
#include "numbers/number_grammar.h"
#include "tests/fuzz/check.h"
#include "tests/support/reference_sum.h"

namespace {

// One run; the total it leaves must be the reference's.
template <class Parser>
void check(const Parser& parser, std::string_view line, double expected, const char* how) {
  numbers_bench::total = 12345.0;  // a run must reset it, whatever the last run left
  tabparse::fuzz::expect(parser(line), "a run over numbers ended in failure");
  if (std::bit_cast<std::uint64_t>(numbers_bench::total) != std::bit_cast<std::uint64_t>(expected)) {
    char message[160];
    std::snprintf(message, sizeof message, "total %.17g %s, reference %.17g", numbers_bench::total, how, expected);
    tabparse::fuzz::fail(message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto through_thunks =
      tabparse::make_parser([] { return true; }, [] { return false; }, numbers_bench::numbers());
  static const auto direct = tabparse::make_parser([] { return true; }, [] { return false; },
                                                   numbers_bench::numbers(), numbers_bench::kDirect);
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const double expected = tabparse::testing::reference_sum(line);
  static const tabparse::TransitionTable full = through_thunks.table();
  check(through_thunks, line, expected, "through thunks");
  check(direct, line, expected, "called directly");
  check([](std::string_view text) { return tabparse::run([] { return true; }, [] { return false; }, full, text); },
        line, expected, "by the runner over the full table");

  const tabparse::Ended<bool> ended = tabparse::parse(direct, line);
  tabparse::fuzz::expect(ended.result && ended.consumed <= line.size(), "parse() over numbers did not succeed");
  const tabparse::Diagnosis diagnosis = direct.diagnose(line);
  if (!diagnosis.accepted || diagnosis.offset != ended.consumed)
    tabparse::fuzz::fail("parse() stopped after " + std::to_string(ended.consumed) + " bytes, the diagnosis says " +
                         diagnosis.message());
  return 0;
}
