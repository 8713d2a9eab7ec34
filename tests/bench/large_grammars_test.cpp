// The grammars that scripts/large_grammars.sh measures: each reads its own text
// whole with the calls it should make, and the C lexer tokenizes C as C does.

#include "bench/large/large_grammars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "bench/large/c_lexer.h"
#include "engine/parser.h"

namespace large {
namespace {

struct Read {
  bool accepted;
  Counts counts;
};

template <class P>
Read read(const P& parser, Counts& counts, const std::string& text) {
  counts = {};
  const bool accepted = parser(text);
  return {accepted, counts};
}

TEST(CLexer, TellsReservedWordsFromNamesAndReadsEachTokenWhole) {
  Counts counts;
  const auto parser =
      tabparse::make_parser([] { return true; }, [] { return false; }, c_lexer(counts), Direct{});
  struct Case {
    const char* text;
    std::uint64_t tokens;
    std::uint64_t reserved;
  };
  const Case cases[] = {
      {"for", 1, 1},
      {"format fo f", 3, 0},  // a word's beginning, or a word going on, is a name
      {"_Bool _Boolx typeof typeof_unqual typeof_", 5, 3},
      {"int8_t i;", 3, 0},
      {"static_assert(sizeof(int) == 4);", 10, 3},
      {"x+=1", 3, 0},
      {"a->b ... .5 0x1fu 1.5e-3f 0.75f", 8, 0},
      {"<<= >>= << >> <= ## :: ! != ~", 10, 0},
      {"/* a **/ x // y */ z\n/**/", 1, 0},
      {"a / b /= c", 5, 0},
      {"\"a\\\"b\" '\\'' 'x' \"\\\\\"", 4, 0},
  };
  for (const Case& c : cases) {
    const Read r = read(parser, counts, c.text);
    EXPECT_TRUE(r.accepted) << c.text;
    EXPECT_EQ(r.counts.tokens, c.tokens) << c.text;
    EXPECT_EQ(r.counts.marked, c.reserved) << c.text;
  }
  for (const char* text : {"@", "a @ b", "x = \"a\nb\"", "'a\n'", "'' x", "a ` b", "0x1f$"})
    EXPECT_FALSE(read(parser, counts, text).accepted) << text;

  // The source file's tokens and reserved words, counted apart by a regular-
  // expression tokenizer for C.
  const Read file = read(parser, counts, c_text(1));
  EXPECT_TRUE(file.accepted);
  EXPECT_EQ(file.counts.tokens, 800u);
  EXPECT_EQ(file.counts.marked, 85u);
}

TEST(LargeGrammars, EachReadsItsTextWholeCountingEveryWord) {
  for (const Shape shape : {Shape::Keywords, Shape::Trie}) {
    Counts counts;
    const Grammar g = grammar(shape, 1000, counts);
    ASSERT_EQ(g.words.size(), 1000u);
    const std::string t = text(shape, g, counts, 200000);
    const auto parser = tabparse::make_parser([] { return true; }, [] { return false; }, g.automaton, Direct{});
    const Read r = read(parser, counts, t);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.counts.tokens, static_cast<std::uint64_t>(std::count(t.begin(), t.end(), ' ')));

    std::set<std::string> in_text;
    for (std::size_t at = 0, end; (end = t.find(' ', at)) != std::string::npos; at = end + 1)
      in_text.insert(t.substr(at, end - at));
    if (shape == Shape::Trie) {
      EXPECT_EQ(std::set<std::string>(g.words.begin(), g.words.end()).size(), 1000u);  // distinct
      EXPECT_EQ(in_text.size(), 1000u);
    } else {
      // alt reaches only the words that no earlier word begins like.
      EXPECT_LT(in_text.size(), 100u);
      EXPECT_GT(in_text.size(), 10u);
    }
  }
  EXPECT_THROW(shape_named("words"), tabparse::InvalidArgument);
}

}  // namespace
}  // namespace large
