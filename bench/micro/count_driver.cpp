// A driver for instruction counts (valgrind --tool=callgrind): makes one line of
// the given shape and sums it one way, or not at all, so that the difference
// between a way's count and `none`'s, divided by the line's length, is that way's
// cost per byte.
//
//   count_driver <none|engine|generated|hand|engine-pieces|generated-pieces> <mixed|digits|short> [bytes]
//
// The -pieces ways feed the line to a run in pieces of 64 KiB, as numbers_stream
// reads it.
//
// Exits 1 when the sum is not the generator's total, bit for bit, 2 on a usage error.

#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "bench/micro/hand_loop.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "generated/numbers_parser.h"
#include "numbers/command_line.h"
#include "numbers/number_grammar.h"
#include "numbers/numbers_gen.h"

namespace {

double current_total() { return numbers_bench::total; }
double no_total() { return -1.0; }

constexpr numbers_cli::Usage kUsage{
    "count_driver",
    "usage: count_driver <none|engine|generated|hand|engine-pieces|generated-pieces> <mixed|digits|short> [bytes]\n"};

// The total of a run of `parser` fed `text` in pieces of 64 KiB.
template <class P>
double in_pieces(const P& parser, std::string_view text) {
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  auto run = parser.start();
  for (std::size_t at = 0; at < text.size(); at += kPiece)
    if (auto ended = run.feed(text.substr(at, kPiece))) return ended->result;
  return run.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    kUsage.print(stdout);
    return numbers_cli::output_written("count_driver") ? 0 : 1;
  }
  for (int i = 1; i < argc; ++i)
    if (numbers_cli::is_option(argv[i])) return kUsage.error("unknown option " + std::string(argv[i]));
  if (argc < 3 || argc > 4) return kUsage.error("a way, a shape and at most a size");
  const std::string_view way = argv[1];
  if (way != "none" && way != "engine" && way != "generated" && way != "hand" && way != "engine-pieces" &&
      way != "generated-pieces")
    return kUsage.error("no way " + std::string(way));
  const auto shape = numbers_gen::parse_shape(argv[2]);
  if (!shape) return kUsage.error("no shape " + std::string(argv[2]));
  std::size_t size = 2'000'000;
  if (argc > 3) {
    std::string why;
    const auto bytes = numbers_cli::parse_count<std::size_t>(argv[3], why);
    if (!bytes) return kUsage.error("the size needs a byte count: " + why);
    size = *bytes;
  }
  const numbers_gen::Line line =
      numbers_gen::generate({.seed = numbers_gen::kDefaultSeed, .size = size, .shape = *shape});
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
  else if (way == "engine-pieces")
    total = in_pieces(parser, line.text);
  else if (way == "generated-pieces")
    total = in_pieces(generated, line.text);
  return std::bit_cast<std::uint64_t>(total) == std::bit_cast<std::uint64_t>(line.total) ? 0 : 1;
}
