// Fuzzes the benchmark grammar: for any line, the compiled `numbers` parser must
// succeed and leave in `total` exactly, bit for bit, what the byte-loop reference
// computes (a NaN or a signed zero would show in the bits too).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "bench/number_grammar.h"
#include "engine/compile.h"
#include "tests/fuzz/check.h"
#include "tests/support/reference_sum.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto parser = tabparse::make_parser([] { return true; }, [] { return false; }, numbers_bench::numbers());
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  numbers_bench::total = 12345.0;  // a run must reset it, whatever the last run left
  tabparse::fuzz::expect(parser(line), "a run over numbers ended in failure");
  const double expected = tabparse::testing::reference_sum(line);
  if (std::bit_cast<std::uint64_t>(numbers_bench::total) != std::bit_cast<std::uint64_t>(expected)) {
    char message[128];
    std::snprintf(message, sizeof message, "total %.17g, reference %.17g", numbers_bench::total, expected);
    tabparse::fuzz::fail(message);
  }
  return 0;
}
