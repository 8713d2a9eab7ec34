// The grammars that scripts/large_grammars.sh measures: each reads its own text
// whole with the calls it should make, the C lexer tokenizes C as C does, and the
// request heads are read field by field.

#include "bench/large/large_grammars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "bench/large/c_lexer.h"
#include "bench/large/http_heads.h"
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

// A text that a grammar accepts whole, with the tokens its handlers count and how
// many of them told which they are.
struct Counted {
  const char* text;
  std::uint64_t tokens;
  std::uint64_t marked;
};

template <class P>
void expect_counts(const P& parser, Counts& counts, std::initializer_list<Counted> cases) {
  for (const Counted& c : cases) {
    const Read r = read(parser, counts, c.text);
    EXPECT_TRUE(r.accepted) << c.text;
    EXPECT_EQ(r.counts.tokens, c.tokens) << c.text;
    EXPECT_EQ(r.counts.marked, c.marked) << c.text;
  }
}

TEST(CLexer, TellsReservedWordsFromNamesAndReadsEachTokenWhole) {
  Counts counts;
  const auto parser =
      tabparse::make_parser([] { return true; }, [] { return false; }, c_lexer(counts), Direct{});
  // Tokens, and reserved words among them.
  expect_counts(parser, counts, {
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
  });
  for (const char* text : {"@", "a @ b", "x = \"a\nb\"", "'a\n'", "'' x", "a ` b", "0x1f$"})
    EXPECT_FALSE(read(parser, counts, text).accepted) << text;

  // The source file's tokens and reserved words, counted apart by a regular-
  // expression tokenizer for C.
  const Read file = read(parser, counts, c_text(1));
  EXPECT_TRUE(file.accepted);
  EXPECT_EQ(file.counts.tokens, 800u);
  EXPECT_EQ(file.counts.marked, 85u);
}

TEST(HttpHeads, TellsStandardNamesFromOthersAndReadsEachLineWhole) {
  Counts counts;
  const auto parser =
      tabparse::make_parser([] { return true; }, [] { return false; }, http_heads(counts), Direct{});
  // Tokens: the method, each name, each value and each head; marked among them:
  // the method and the standard names.
  expect_counts(parser, counts, {
      {"", 0, 0},
      {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", 4, 2},
      {"POST /a?b=c HTTP/1.0\r\n\r\nHEAD /x HTTP/1.1\r\n\r\n", 4, 2},
      // a standard name's beginning, or one going on, is another name
      {"GET / HTTP/1.1\r\nAccept-: x\r\nAccept-Encodingx: y\r\nX-Tenant: 7\r\n\r\n", 8, 1},
      {"GET / HTTP/1.1\r\nSec-CH-UA: 1\r\nSec-CH-UA-Mobile: ?0\r\nSec-CH-UA-M: 2\r\n\r\n", 8, 3},
      {"GET / HTTP/1.1\r\nHost:\r\nVia:\t  1.1 p\xe9\t\r\n\r\n", 6, 3},  // values may be empty
      {"GET / HTTP/1.1\r\nHost: a\r\n", 3, 2},  // cut short by the end of the text: no head's count
  });
  for (const char* text : {"get / HTTP/1.1\r\n\r\n", "GET  / HTTP/1.1\r\n\r\n", "GET / HTTP/2.0\r\n\r\n",
                           "GET / HTTP/1.1\nHost: a\n\n", "GET / HTTP/1.1\r\nHost a\r\n\r\n",
                           "GET / HTTP/1.1\r\nHo st: a\r\n\r\n", "GET / HTTP/1.1\r\nHost: a\rb\r\n\r\n"})
    EXPECT_FALSE(read(parser, counts, text).accepted) << text;

  // The stream of requests: counted from its lines, each head a request line,
  // fields and an empty line, and the one field of no standard name, X-Tenant.
  const std::string t = http_text(50000);
  const auto count = [&](std::string_view s) {
    std::uint64_t n = 0;
    for (std::size_t at = t.find(s); at != std::string::npos; at = t.find(s, at + 1)) ++n;
    return n;
  };
  const std::uint64_t heads = count("\r\n\r\n");
  const std::uint64_t fields = count("\r\n") - 2 * heads;
  const Read stream = read(parser, counts, t);
  EXPECT_TRUE(stream.accepted);
  EXPECT_GT(heads, 50u);
  EXPECT_EQ(stream.counts.tokens, 2 * heads + 2 * fields);
  EXPECT_EQ(stream.counts.marked, heads + fields - count("\r\nX-Tenant:"));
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

// large_emit compiles once and lets the automaton go before the text is chosen:
// the text from the table alone is the text from the grammar, for every shape.
TEST(LargeGrammars, ChooseTheSameTextFromTheCompiledTable) {
  for (const Shape shape : {Shape::Keywords, Shape::Trie, Shape::Lexer, Shape::Heads}) {
    Counts counts;
    Grammar g = grammar(shape, 300, counts);
    const std::string from_grammar = text(shape, g, counts, 20000);
    const tabparse::CompactTable table = tabparse::compile(g.automaton);
    g.automaton = {};
    EXPECT_EQ(text(shape, g, table, counts, 20000), from_grammar) << static_cast<int>(shape);
  }
}

}  // namespace
}  // namespace large
