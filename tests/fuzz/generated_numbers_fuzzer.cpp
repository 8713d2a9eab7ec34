// Fuzzes the generated form of the benchmark grammar: for any line, the code that
// the build emitted for `numbers` (generated/numbers_parser.h), bound to the
// Parser, must succeed and leave in `total` exactly, bit for bit, what the
// byte-loop reference computes.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "engine/generated.h"
#include "engine/parser.h"
#include "generated/numbers_parser.h"
#include "numbers/number_grammar.h"
#include "tests/fuzz/check.h"
#include "tests/support/reference_sum.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto parser = tabparse::make_parser([] { return true; }, [] { return false; },
                                                   numbers_bench::numbers(), numbers_bench::kDirect);
  static const auto generated = tabparse::bind_generated<numbers_bench::NumbersParser>(parser);
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const double expected = tabparse::testing::reference_sum(line);
  numbers_bench::total = 12345.0;  // a run must reset it, whatever the last run left
  tabparse::fuzz::expect(generated(line), "a generated run over numbers ended in failure");
  if (std::bit_cast<std::uint64_t>(numbers_bench::total) != std::bit_cast<std::uint64_t>(expected)) {
    char message[160];
    std::snprintf(message, sizeof message, "total %.17g from the generated code, reference %.17g",
                  numbers_bench::total, expected);
    tabparse::fuzz::fail(message);
  }
  return 0;
}
