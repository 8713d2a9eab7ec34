// check_choices: each kind of place where ordered choice cannot give what the
// author meant is found, with an example that shows it; grammars without one
// give no report (the benchmark's own is checked with its tests).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/check_choices.h"
#include "engine/combinators.h"
#include "engine/keywords.h"
#include "engine/parser.h"

namespace tabparse {
namespace {

// An empty list in found means that the grammar must give no report at all.
struct Case {
  const char* name;
  Automaton grammar;
  std::vector<std::pair<std::string, std::string>> found;  // path and example of each report, in order
};

TEST(CheckChoices, FindsEachKindOfPlace) {
  // A path names the combinators from the root down, with the part taken at each step counted from
  // 1. A list given to alt nests to the right, so "if" and "int" meet in the second part of the
  // second part, hence "alt[2] > alt[2] > alt". "for" and "foo" already clash at the root, and
  // "foo" and "if" share no beginning, so the middle alt is not reported.
  const std::vector<Case> cases = {
      {"words that share a beginning", alt({literal("for"), literal("foo"), literal("if"), literal("int")}),
       {{"alt", "foo"}, {"alt[2] > alt[2] > alt", "int"}}},
      {"two sequences that share their first letter", alt(literal("te"), literal("to")), {{"alt", "to"}}},
      {"a first alternative that accepts a beginning", alt(chr('a'), literal("ab")), {{"alt", "ab"}}},
      {"a first alternative that never fails", alt(optional(chr('x')), chr('a')), {{"alt", "a"}}},
      {"a repetition that eats what follows", seq(many(chr('a')), chr('a')), {{"seq", "a"}}},
      {"a repetition whose body fails part way", seq(many(literal("ab")), literal("ac")), {{"seq", "ac"}}},
      {"an option that eats what follows", seq(optional(chr('-')), many1(chr('-'))), {{"seq", "-"}}},
      {"deep inside", many(then_do(seq(chr('x'), alt(literal("ab"), literal("ac"))), Handler([] {}))),
       {{"many > then_do > seq[2] > alt", "ac"}}},
      {"a grammar shaped as the benchmark's",
       many_after(Handler([] {}), then_do(seq({many(chr(' ')), optional_else(chr('-'), Handler([] {})),
                                              many(range('0', '9')), chr(','), many(range('0', '9'))}),
                                         Handler([] {}))),
       {}},
      {"a keyword set", keywords({"for", "foo", "if", "int"}), {}},
      {"alternatives that start apart", alt({literal("if"), literal("for"), chr('x')}), {}},
      {"a repetition and what cannot start it", seq(many(range('0', '9')), chr(';')), {}},
      {"many1", seq(many1(chr('a')), chr('b')), {}},
  };
  // Paths and examples are compared as one ordered list, so an extra report, a missing one or a
  // change of order fails the case.
  for (const Case& c : cases) {
    const std::vector<ChoiceReport> reports = check_choices(c.grammar);
    std::vector<std::pair<std::string, std::string>> found;
    for (const ChoiceReport& r : reports) found.emplace_back(r.path, r.example);
    EXPECT_EQ(found, c.found) << c.name;
    // A report at the root is about the whole grammar: its example is not accepted whole.
    const auto parser = make_parser([] { return true; }, [] { return false; }, c.grammar);
    for (const ChoiceReport& r : reports) {
      // A path with '>' points inside the grammar, and its example is a text for that inner part
      // alone. In the case "deep inside" it is "ac", while the whole grammar wants an 'x' first,
      // so the full parser cannot judge it.
      if (r.path.find('>') != std::string::npos) continue;
      const Ended<bool> ended = parser.parse(r.example);
      // The result alone is not enough: alt(chr('a'), literal("ab")) succeeds on "ab" but consumes
      // one byte of two. The example counts as accepted whole when the parser both succeeds and
      // reaches its end.
      EXPECT_FALSE(ended.result && ended.consumed == r.example.size()) << c.name << ": " << r.message;
    }
  }
}

TEST(CheckChoices, SaysWhatHappensInTheAuthorsTerms) {
  // The last case needs "abac" where a plain many needs just "ac", because many1 must read one
  // "ab" before it can go wrong. It then tries another round, reads the 'a' of "ac" and fails at
  // 'c', so "aba" is gone and the second part starts at 'c'.
  const std::vector<std::pair<Automaton, std::string>> cases = {
      {alt(literal("for"), literal("foo")),
       "alt: on \"foo\", the first alternative reads \"fo\" and fails at 'o'; the second, which accepts \"foo\", "
       "then starts at 'o', not at its beginning"},
      {alt(chr('a'), literal("ab")),
       "alt: on \"ab\", the first alternative accepts \"a\" and the second, which accepts all of it, is never tried"},
      {alt(many(chr('x')), chr('a')),
       "alt: on \"a\", the first alternative succeeds without reading anything, so the second, which accepts it, "
       "is never tried"},
      {seq(many(chr('a')), chr('a')),
       "seq: on \"a\", the first part (many) reads \"a\" and gives nothing back, so the second, which accepts \"a\", "
       "starts at end of text"},
      {seq(many1(literal("ab")), literal("ac")),
       "seq: on \"abac\", the first part (many1) reads \"aba\" and gives nothing back, so the second, which accepts "
       "\"ac\", starts at 'c'"},
  };
  for (const auto& [grammar, message] : cases) {
    const std::vector<ChoiceReport> reports = check_choices(grammar);
    // This must stop the test on a mismatch, since front() on an empty vector is undefined. Each
    // grammar is chosen to have exactly one faulty place.
    ASSERT_EQ(reports.size(), 1U) << message;
    EXPECT_EQ(reports.front().message, message);
  }
}

// A grammar that make_parser refuses, or a hand-made automaton: nothing to say,
// and nothing raised.
TEST(CheckChoices, SkipsWhatCannotBeCompiled) {
  // The option can succeed without reading, so repeating it need never advance.
  EXPECT_TRUE(check_choices(many(optional(chr('a')))).empty());
  EXPECT_TRUE(check_choices(Automaton{}).empty());
  // The first state leads to state 3, but the automaton has just states 0 to 2, so the checker
  // must not follow that target.
  EXPECT_TRUE(check_choices(Automaton{{Transition{Epsilon{}, 3}}, {}, {}}).empty());
}

}  // namespace
}  // namespace tabparse
