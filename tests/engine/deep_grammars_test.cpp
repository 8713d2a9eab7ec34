// Grammars that nest deep: a long literal is a seq that nests once per byte, and
// alt or seq over a long list nests once per part. Refusing one (the message walks
// the grammar's structure) and checking its choices take no stack in proportion
// to the nesting: each runs here on a thread with a small stack, where a walk
// that recursed once per level would overflow long before the depths used. The
// messages stay short, their paths writing a repeat once with its count.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/check_choices.h"
#include "engine/combinators.h"
#include "engine/diagnose.h"
#include "engine/dump.h"
#include "engine/emit.h"
#include "engine/error.h"
#include "engine/parser.h"

namespace tabparse {
namespace {

using namespace detail;

// Runs `work` on a thread of `stack` bytes and waits for it.
void on_small_stack(const std::function<void()>& work, std::size_t stack = std::size_t{1} << 20) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack), 0);
  pthread_t thread;
  auto run = [](void* w) -> void* {
    (*static_cast<const std::function<void()>*>(w))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// What make_parser says of `grammar`, on a small stack: the message, or "".
std::string refusal(const Automaton& grammar) {
  std::string what;
  on_small_stack([&] {
    try {
      make_parser([] { return true; }, [] { return false; }, grammar);
    } catch (const MalformedGrammar& e) {
      what = e.message();
    }
  });
  return what;
}

std::vector<ChoiceReport> choices(const Automaton& grammar) {
  std::vector<ChoiceReport> reports;
  on_small_stack([&] { reports = check_choices(grammar); });
  return reports;
}

const Automaton& loop() {
  static const Automaton looping = many(optional(chr('b')));
  return looping;
}

constexpr std::size_t kDeep = 100'000;
constexpr const char* kLoops =
    "a chain of moves that read no input comes back to this state (a repetition whose body can succeed without "
    "consuming input?)";

std::vector<Automaton> letters(std::size_t n) {
  std::vector<Automaton> parts;
  parts.reserve(n + 1);
  for (std::size_t i = 0; i < n; ++i) parts.push_back(chr(static_cast<char>('c' + i % 20)));
  return parts;
}

struct Refused {
  const char* name;
  std::function<Automaton()> grammar;
  std::string message;
};

TEST(DeepGrammars, RefusedWithAShortMessage) {
  const std::vector<Refused> cases = {
      {"a long literal, then a loop",
       [] { return seq(literal(std::string(kDeep, 'a')), loop()); },
       "in seq[2] > many > optional, reading any byte but 'b', or end of text, after the 100,000 bytes "
       "\"aaaaaaaaaaaaaaaa\" ... \"aaaaaaaaaaaaaaaa\" (state 600006): " +
           std::string(kLoops)},
      {"a loop at the bottom of a long seq",
       [] {
         std::vector<Automaton> parts = letters(kDeep);
         parts.push_back(loop());
         return seq(parts);
       },
       "in seq[2] × 100,000 > many > optional, reading any byte but 'b', or end of text, after the 100,000 bytes "
       "\"cdefghijklmnopqr\" ... \"ghijklmnopqrstuv\" (state 600006): " +
           std::string(kLoops)},
      {"a loop at the bottom of a long alt",
       [] {
         std::vector<Automaton> parts = letters(kDeep);
         parts.push_back(seq(chr('a'), loop()));
         return alt(parts);
       },
       "in alt[2] × 100,000 > seq[2] > many > optional, reading any byte but 'b', or end of text, after \"a\" "
       "(state 600012): " +
           std::string(kLoops)},
      {"a loop nested in turns of seq and optional",
       [] {
         Automaton g = loop();
         for (int i = 0; i < 1000; ++i) g = seq(chr('x'), optional(g));
         return g;
       },
       "in (seq[2] > optional) × 1,000 > many > optional, reading any byte but 'b', or end of text, after the 1,000 "
       "bytes \"xxxxxxxxxxxxxxxx\" ... \"xxxxxxxxxxxxxxxx\" (state 9006): " +
           std::string(kLoops)},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.grammar()), "malformed grammar: " + c.message);
  }
}

// A long literal or list checks in one pass over its parts; where two parts at
// the bottom clash, the report names the place in a few words.
TEST(DeepGrammars, ChoicesChecked) {
  constexpr std::size_t kChecked = 20'000;
  EXPECT_TRUE(choices(literal(std::string(kChecked, 'a'))).empty());
  EXPECT_TRUE(choices(seq(letters(kChecked))).empty());
  EXPECT_TRUE(choices(alt(letters(kChecked))).empty());

  std::vector<Automaton> words = letters(kChecked);
  words.push_back(literal("ab"));
  words.push_back(literal("ac"));
  const std::vector<ChoiceReport> clash = choices(alt(words));
  ASSERT_EQ(clash.size(), 2U);
  EXPECT_EQ(clash[0].path, "alt[2] × 20,000 > alt");
  EXPECT_EQ(clash[0].example, "ac");
  // And what the grammar gains there: "ab" reads the first 'a' and fails at the
  // second, where "ac" starts.
  EXPECT_EQ(clash[1].path, "alt[2] × 20,000 > alt");
  EXPECT_EQ(clash[1].example, "aac");
  EXPECT_EQ(clash[1].commit, "alt[2] × 20,000 > alt[1] > seq");

  std::vector<Automaton> parts = letters(kChecked);
  parts.push_back(many(chr('a')));
  parts.push_back(chr('a'));
  const std::vector<ChoiceReport> eaten = choices(seq(parts));
  ASSERT_EQ(eaten.size(), 1U);
  EXPECT_EQ(eaten[0].message,
            "seq[2] × 20,000 > seq: on \"a\", the first part (many) reads \"a\" and gives nothing back, so the "
            "second, which accepts \"a\", starts at end of text");
}

// The passes that make and run a parser, print it and write its code walk the
// grammar in loops too.
TEST(DeepGrammars, ParsersMadeRunAndPrinted) {
  constexpr std::size_t kParts = 30'000;
  std::string text;
  for (std::size_t i = 0; i < kParts; ++i) text += static_cast<char>('c' + i % 20);
  for (const bool is_alt : {false, true}) {
    SCOPED_TRACE(is_alt ? "alt" : "seq");
    const Automaton grammar = is_alt ? alt(letters(kParts)) : seq(letters(kParts));
    const std::string accepted = is_alt ? std::string("e") : text;
    bool parsed = false;
    std::size_t printed = 0;
    on_small_stack([&] {
      const auto parser = make_parser([] { return true; }, [] { return false; }, grammar);
      const Diagnosis refused = parser.diagnose("!");
      parsed = parser(accepted) && !parser("!") && !refused.accepted && refused.offset == 0;
      printed = dump(grammar).size() + dump(parser.compact_table()).size() + emit_parser(parser, EmitOptions{}).size();
    });
    EXPECT_TRUE(parsed);
    EXPECT_GT(printed, kParts);
  }
}

// Combinators that nest one inside another, each over the whole of the last (so
// built in time of the square of the depth, kept small here).
TEST(DeepGrammars, NestedCombinators) {
  auto nest = [](Automaton g) {
    for (int i = 0; i < 600; ++i) g = i % 2 ? then_do(g, Handler([] {}, "h")) : optional(seq(chr('x'), g));
    return g;
  };
  const Automaton g = nest(chr('a'));
  EXPECT_EQ(refusal(g), "");
  // The innermost option reads its 'x' and fails for want of the 'a': the option
  // ends, and the grammar accepts.
  const std::vector<ChoiceReport> gained = choices(g);
  ASSERT_EQ(gained.size(), 1U);
  EXPECT_EQ(gained[0].path, "(then_do > optional > seq[2]) × 299 > then_do > optional");
  EXPECT_EQ(gained[0].example, std::string(300, 'x'));
  EXPECT_EQ(gained[0].commit, gained[0].path + " > seq");
  EXPECT_LT(gained[0].message.size(), 500U) << gained[0].message;
  const std::string message = refusal(nest(loop()));
  EXPECT_EQ(message.rfind("malformed grammar: in (then_do > optional > seq[2]) × 300 > many > optional, ", 0), 0U)
      << message;
  EXPECT_LT(message.size(), 400U) << message;

  // Repetitions of repetitions, each refused where it loops: what holds them is
  // skipped quickly rather than compiled once per level.
  Automaton nested = chr('a');
  for (int i = 0; i < 600; ++i) nested = seq(many(many(nested)), chr('b'));
  EXPECT_TRUE(choices(nested).empty());
}

}  // namespace
}  // namespace tabparse
