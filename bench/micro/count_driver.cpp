// A driver for instruction counts (valgrind --tool=callgrind): makes one line of
// the given shape and sums it one way, or not at all, so that the difference
// between a way's count and `none`'s, divided by the line's length, is that way's
// cost per byte.
//
//   count_driver <none|engine|generated|hand> <mixed|digits|short> [bytes]
//
// Exits 1 when the sum is not the generator's total, bit for bit.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/micro/hand_loop.h"
#include "bench/number_grammar.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "generated/numbers_parser.h"
#include "tools/numbers_gen.h"

namespace {

double current_total() { return numbers_bench::total; }
double no_total() { return -1.0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: count_driver <none|engine|generated|hand> <mixed|digits|short> [bytes]\n");
    return 2;
  }
  const std::string_view way = argv[1];
  const std::string_view shape_name = argv[2];
  const numbers_gen::Shape shape = shape_name == "digits" ? numbers_gen::Shape::DigitHeavy
                                   : shape_name == "short" ? numbers_gen::Shape::Short
                                                           : numbers_gen::Shape::Mixed;
  const std::size_t size = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 2'000'000;
  const numbers_gen::Line line =
      numbers_gen::generate({.seed = numbers_gen::kDefaultSeed, .size = size, .shape = shape});
  // Both parsers are built whatever the way, so that `none` counts their building too.
  const auto parser = tabparse::make_parser(current_total, no_total, numbers_bench::numbers(), numbers_bench::kDirect);
  const auto generated = tabparse::bind_generated<numbers_bench::NumbersParser>(parser);
  double total = line.total;
  if (way == "engine")
    total = parser(line.text);
  else if (way == "generated")
    total = generated(line.text);
  else if (way == "hand")
    total = numbers_bench::hand_loop(line.text);
  else if (way != "none")
    return 2;
  return std::bit_cast<std::uint64_t>(total) == std::bit_cast<std::uint64_t>(line.total) ? 0 : 1;
}
