// What the checks over a grammar's structure cost on large and deep grammars:
// check_choices, and make_parser refusing a grammar whose fault lies behind a
// deep part (its message is made by walking the grammar's structure). Reports CPU
// seconds, the peak resident memory, the reports and the longest path and message.
//
//   choices_probe words N      alt over a list of N random words of 3..10 letters
//   choices_probe literal N    literal of N random letters
//   choices_probe nested N     g = seq(many(many(g)), chr('b')), N times over chr('a')
//   choices_probe seq N        seq over a list of N chr, a literal of N letters
//   choices_probe alt N        alt over a list of N chr
//   choices_probe deep N       seq, alt and literal each N deep, with check_choices
//                              and the refusal of each with a loop behind it
//
// A timing program run by hand (the figures go in reports, not in tests). Exit
// status 2 on a usage error.

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check_choices.h"
#include "engine/combinators.h"
#include "engine/error.h"
#include "engine/parser.h"

namespace {

using namespace tabparse;

// The same letters on every machine: a fixed linear congruential generator.
class Draw {
 public:
  std::uint64_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_ >> 33;
  }
  char letter() { return static_cast<char>('a' + next() % 26); }
  std::string word() {
    const std::size_t length = 3 + next() % 8;
    std::string w;
    for (std::size_t i = 0; i < length; ++i) w += letter();
    return w;
  }

 private:
  std::uint64_t state_ = 12345;
};

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void check(const char* name, const Automaton& grammar) {
  const double start = cpu_seconds();
  const std::vector<ChoiceReport> reports = check_choices(grammar);
  const double seconds = cpu_seconds() - start;
  std::size_t path = 0;
  std::size_t message = 0;
  for (const ChoiceReport& r : reports) {
    path = std::max(path, r.path.size());
    message = std::max(message, r.message.size());
  }
  std::printf("%-10s check_choices  %9.3f s  %8zu states  %6zu reports  path %6zu B  message %6zu B  peak %ld KiB\n",
              name, seconds, grammar.size(), reports.size(), path, message, peak_kib());
  if (!reports.empty()) std::printf("           first: %.200s\n", reports.front().message.c_str());
}

void refuse(const char* name, const Automaton& looping) {
  const double start = cpu_seconds();
  std::string what = "accepted";
  try {
    make_parser([] { return true; }, [] { return false; }, looping);
  } catch (const std::exception& e) {
    what = e.what();
  }
  std::printf("%-10s refusal        %9.3f s  %8zu states  message %6zu B  peak %ld KiB\n", name,
              cpu_seconds() - start, looping.size(), what.size(), peak_kib());
  std::printf("           %.300s\n", what.c_str());
}

const Automaton& loop() {
  static const Automaton looping = many(optional(chr('b')));
  return looping;
}

std::vector<Automaton> letters(std::size_t n, Draw& draw) {
  std::vector<Automaton> parts;
  parts.reserve(n);
  for (std::size_t i = 0; i < n; ++i) parts.push_back(chr(draw.letter()));
  return parts;
}

std::string random_text(std::size_t n, Draw& draw) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += draw.letter();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: choices_probe words|literal|nested|seq|alt|deep N\n", stderr);
    return 2;
  }
  const std::string_view what = argv[1];
  const std::size_t n = std::stoul(argv[2]);
  Draw draw;
  if (what == "words") {
    std::vector<Automaton> words;
    for (std::size_t i = 0; i < n; ++i) words.push_back(literal(draw.word()));
    check("words", alt(words));
  } else if (what == "literal") {
    check("literal", literal(random_text(n, draw)));
  } else if (what == "nested") {
    Automaton g = chr('a');
    for (std::size_t i = 0; i < n; ++i) g = seq(many(many(g)), chr('b'));
    check("nested", g);
  } else if (what == "seq") {
    check("seq", seq(letters(n, draw)));
  } else if (what == "alt") {
    check("alt", alt(letters(n, draw)));
  } else if (what == "deep") {
    // Each refused twice: with the loop behind the deep part, and at its bottom;
    // each family freed before the next is made.
    {
      std::vector<Automaton> parts = letters(n, draw);
      const Automaton deep_seq = seq(parts);
      refuse("seq", seq(deep_seq, loop()));
      parts.push_back(loop());
      refuse("seq", seq(parts));
      parts.clear();
      check("seq", deep_seq);
    }
    {
      std::vector<Automaton> parts = letters(n, draw);
      const Automaton deep_alt = alt(parts);
      refuse("alt", seq(deep_alt, loop()));
      parts.push_back(seq(chr('b'), loop()));
      refuse("alt", alt(parts));
      parts.clear();
      check("alt", deep_alt);
    }
    {
      const Automaton deep_literal = literal(std::string(n, 'a'));
      refuse("literal", seq(deep_literal, loop()));
      check("literal", deep_literal);
    }
  } else {
    std::fputs("usage: choices_probe words|literal|nested|seq|alt|deep N\n", stderr);
    return 2;
  }
  return 0;
}
