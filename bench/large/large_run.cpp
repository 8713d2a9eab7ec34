// Times the generated form of a large grammar against its Program on the same
// text: built by scripts/large_grammars.sh with -DLARGE_HEADER="<header>" from
// large_emit. Checks that both forms accept the text with the same counts, whole
// and fed in 64 KiB pieces, then prints the median of ROUNDS runs of each, in MB/s,
// and the median of each round's ratio of the whole runs.
//
//   large_run keywords|trie|lexer|heads N TEXT.txt [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include LARGE_HEADER
#include "bench/large/large_grammars.h"
#include "engine/compile.h"
#include "engine/parser.h"
#include "engine/generated.h"

namespace {

template <class F>
double seconds(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A run of `parser` (either form) fed the text in pieces, as a reader of a file
// feeds it.
template <class P>
bool in_pieces(const P& parser, std::string_view text) {
  constexpr std::size_t kPiece = 64 * 1024;
  auto run = parser.start();
  for (std::size_t at = 0; at < text.size(); at += kPiece)
    if (auto ended = run.feed(text.substr(at, std::min(kPiece, text.size() - at)))) return ended->result;
  return run.finish();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: large_run keywords|trie|lexer|heads N TEXT.txt [ROUNDS]\n");
    return 2;
  }
  const large::Shape shape = large::shape_named(argv[1]);
  const int rounds = std::max(1, argc > 4 ? std::atoi(argv[4]) : 5);
  std::ifstream in(argv[3], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  large::Counts counts;
  const large::Grammar grammar = large::grammar(shape, std::strtoul(argv[2], nullptr, 10), counts);
  const auto parser =
      tabparse::make_parser([] { return true; }, [] { return false; }, grammar.automaton, large::Direct{});
  const auto generated = tabparse::bind_generated<LargeParser>(parser);
  counts = {};
  const bool program_ok = parser(text);
  const large::Counts by_program = counts;
  counts = {};
  const bool generated_ok = generated(text);
  const large::Counts by_generated = counts;
  auto same = [&](const large::Counts& other) {
    return other.tokens == by_program.tokens && other.hash == by_program.hash && other.marked == by_program.marked;
  };
  counts = {};
  const bool program_pieces_ok = in_pieces(parser, text) && same(counts);
  counts = {};
  const bool generated_pieces_ok = in_pieces(generated, text) && same(counts);
  counts = by_generated;
  // Every word of a word list's text is followed by a space.
  const auto words = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), ' '));
  if (!program_ok || !generated_ok || !same(counts) || !program_pieces_ok || !generated_pieces_ok ||
      (large::is_word_list(shape) && counts.tokens != words) || counts.tokens == 0) {
    std::fprintf(stderr, "large_run: the forms differ or reject the text (%d %d, %llu %llu tokens)\n", program_ok,
                 generated_ok, static_cast<unsigned long long>(by_program.tokens),
                 static_cast<unsigned long long>(counts.tokens));
    return 1;
  }
  bool sink = true;
  // Rounds alternate the two forms, and the ratio is the median of each round's:
  // on a shared machine, load that comes and goes then weighs on both alike.
  std::vector<double> program, code, ratio, program_pieces, code_pieces;
  for (int i = 0; i < rounds; ++i) {
    program.push_back(seconds([&] { sink &= parser(text); }));
    code.push_back(seconds([&] { sink &= generated(text); }));
    ratio.push_back(program.back() / code.back());
    program_pieces.push_back(seconds([&] { sink &= in_pieces(parser, text); }));
    code_pieces.push_back(seconds([&] { sink &= in_pieces(generated, text); }));
  }
  const double mb = static_cast<double>(text.size()) / 1e6;
  std::printf("tokens %llu program_mbs %.1f generated_mbs %.1f ratio %.2f program_pieces_mbs %.1f"
              " generated_pieces_mbs %.1f%s\n",
              static_cast<unsigned long long>(by_program.tokens), mb / median(program), mb / median(code),
              median(ratio), mb / median(program_pieces), mb / median(code_pieces), sink ? "" : " (rejected)");
  return 0;
}
