// Builds one large grammar and a parser for it, and reports what that cost: CPU
// seconds to build the grammar and to run make_parser, the parser's rows, the
// memory the parser keeps (resident memory before and after it, the grammar freed)
// and the peak. Run it under `/usr/bin/time -v` for the peak as the system sees it.
//
//   grammar_probe keywords [N]   N random words of 3..10 letters (default 50,000),
//                                each a seq of chr, joined by alt as a balanced tree
//   grammar_probe list [N]       N such words added one at a time to a list, and
//                                alt over the list: the linear form of the fold
//   grammar_probe nested [N]     the same words folded one combinator at a time,
//                                g = alt(word, g): the same automaton, in quadratic time
//
// Exit status 2 on a usage error, 1 when memory runs out, the parser is wrong or
// the report cannot be written.

#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/combinators.h"
#include "engine/parser.h"
#include "numbers/command_line.h"

namespace {

using namespace tabparse;

// The same words on every machine: a fixed linear congruential generator.
class Words {
 public:
  std::string next() {
    const int length = 3 + static_cast<int>(draw() % 8);
    std::string word;
    for (int i = 0; i < length; ++i) word += static_cast<char>('a' + draw() % 26);
    return word;
  }

 private:
  std::uint64_t draw() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_ >> 33;
  }
  std::uint64_t state_ = 12345;
};

Automaton word_grammar(std::string_view word) {
  Automaton a = chr(static_cast<unsigned char>(word.back()));
  for (std::size_t i = word.size() - 1; i-- > 0;) a = seq(chr(static_cast<unsigned char>(word[i])), a);
  return a;
}

Automaton balanced(const std::vector<Automaton>& words, std::size_t lo, std::size_t hi) {
  if (hi - lo == 1) return words[lo];
  const std::size_t mid = lo + (hi - lo) / 2;
  return alt(balanced(words, lo, mid), balanced(words, mid, hi));
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Resident bytes now, with freed memory handed back first.
double resident_bytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  double pages = 0;
  double resident = 0;
  statm >> pages >> resident;
  return resident * 4096.0;
}

double peak_bytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

constexpr int kFailed = 1;

constexpr numbers_cli::Usage kUsage{
    "grammar_probe",
    "usage: grammar_probe [keywords|list|nested] [WORDS]\n"
    "  builds a parser for WORDS random words (default 50000) joined by alt, and reports its cost\n"};

int probe(const std::string& shape, std::size_t count) {
  Words source;
  double started = cpu_seconds();
  Automaton grammar;
  {
    std::vector<Automaton> words;
    for (std::size_t i = 0; i < count; ++i) words.push_back(word_grammar(source.next()));
#ifndef PROBE_WITHOUT_LIST
    if (shape == "list") grammar = alt(words);
#endif
    if (shape == "keywords") grammar = balanced(words, 0, words.size());
    if (shape == "nested") {
      grammar = words.back();
      for (std::size_t i = words.size() - 1; i-- > 0;) grammar = alt(words[i], grammar);
    }
  }
  const double built = cpu_seconds() - started;
  std::printf("%s of %zu words: %zu states, built in %.3f s\n", shape.c_str(), count, grammar.size(), built);

  const double before = resident_bytes();
  started = cpu_seconds();
  auto parser = make_parser([] { return true; }, [] { return false; }, grammar);
  const double compiled = cpu_seconds() - started;
  const double peak = peak_bytes();
  const std::size_t grammar_states = grammar.size();
  Automaton().swap(grammar);
  const double kept = resident_bytes() - before;
  const std::size_t rows = parser.program().rows();
  std::printf("make_parser: %.3f s, %zu rows (%zu states)\n", compiled, rows, grammar_states);
  std::printf("resident with the grammar, before make_parser: %.1f MB\n", before / 1e6);
  std::printf("kept: %.0f bytes per row (resident growth %.1f MB)\n", kept / static_cast<double>(rows), kept / 1e6);
#ifndef PROBE_WITHOUT_LIST
  std::printf("kept, as the parser counts it: %.0f bytes per row, %zu classes\n",
              static_cast<double>(parser.bytes()) / static_cast<double>(rows), parser.compact_table().width());
#endif
  std::printf("peak resident: %.1f MB, %.0f bytes per row\n", peak / 1e6, peak / static_cast<double>(rows));
  // The parser works: it accepts the first word.
  Words again;
  const std::string first = again.next();
  if (!parser(first)) {
    std::fprintf(stderr, "grammar_probe: the parser rejects its first word %s\n", first.c_str());
    return kFailed;
  }
  return numbers_cli::output_written("grammar_probe") ? 0 : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  numbers_cli::report_broken_pipes();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      kUsage.print(stdout);
      return numbers_cli::output_written("grammar_probe") ? 0 : kFailed;
    }
    if (numbers_cli::is_option(argument)) return kUsage.error("unknown option " + argument);
  }
  if (arguments.size() > 2) return kUsage.error("unexpected argument " + arguments[2]);
  const std::string shape = arguments.empty() ? "keywords" : arguments[0];
  if (shape != "keywords" && shape != "list" && shape != "nested")
    return kUsage.error("the shape is keywords, list or nested, not '" + shape + "'");
  std::size_t count = 50'000;
  if (arguments.size() == 2) {
    std::string why;
    const auto words = numbers_cli::parse_count<std::size_t>(arguments[1], why, 1);
    if (!words) return kUsage.error("WORDS needs a count of at least 1: " + why);
    count = *words;
  }
  try {
    return probe(shape, count);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "grammar_probe: out of memory building %zu words\n", count);
    return kFailed;
  }
}
