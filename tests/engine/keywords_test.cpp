// keywords against a model of what a set of words matches, and end_of_input as a
// grammar's own step: both against the model's run, through every pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/combinators.h"
#include "engine/compile.h"
#include "engine/parser.h"
#include "engine/diagnose.h"
#include "engine/dump.h"
#include "engine/error.h"
#include "engine/keywords.h"
#include "engine/method.h"
#include "engine/runner.h"
#include "tests/engine/run_cases.h"
#include "tests/engine/splits.h"
#include "tests/support/reference.h"

namespace tabparse {
namespace {

bool accept() { return true; }
bool reject() { return false; }

// What a set of words does with a text, by the words themselves: it reads while
// some word goes on with the letters read, and then accepts if they make a word.
struct Match {
  bool accepted;
  std::size_t consumed;
  std::string word;  // the word found, "" when rejected
};

Match model(const std::vector<std::string>& words, std::string_view text) {
  std::size_t read = 0;
  auto goes_on = [&](std::size_t n) {
    for (const std::string& w : words)
      if (w.size() >= n && std::string_view(w).substr(0, n) == text.substr(0, n)) return true;
    return false;
  };
  while (read < text.size() && goes_on(read + 1)) ++read;
  for (const std::string& w : words)
    if (w == text.substr(0, read)) return {true, read, w};
  return {false, read, ""};
}

TEST(Keywords, FindTheLongestWordAsTheModelDoes) {
  const std::vector<std::vector<std::string>> sets = {
      {"for", "foo", "if", "int"},  // shared beginnings
      {"a", "ab", "abc"},           // each a prefix of the next
      {"abc", "a"},                 // "ab" is no word: "abx" is rejected after "ab"
      {"", "b", "ba"},              // the empty word: any text begins with it
      {"ba", "ab", "b"},
  };
  for (const std::vector<std::string>& words : sets) {
    std::vector<Keyword> set;
    std::string found;
    for (const std::string& w : words) set.emplace_back(w, Handler([&found, w] { found = w; }, w));
    const Automaton grammar = keywords(set);
    const auto parser = make_parser(accept, reject, grammar);
    for (const std::string& text : testing::texts_over("abfoirnt", 4)) {
      const Match want = model(words, text);
      found = "(none)";
      const Ended<bool> got = parse(parser, text);
      EXPECT_EQ(got.result, want.accepted) << text;
      EXPECT_EQ(got.consumed, want.consumed) << text;
      EXPECT_EQ(found, want.accepted ? want.word : "(none)") << text;
      const testing::ReferenceResult ref = testing::reference_run(grammar, text);
      EXPECT_EQ(ref.position, want.consumed) << text;
    }
  }
}

// The README's keyword set: alt commits to the first word that reads the first
// letter; the trie finds them all.
TEST(Keywords, FindWhatAltCannot) {
  const auto by_alt =
      make_parser(accept, reject, alt({literal("for"), literal("foo"), literal("if"), literal("int")}));
  const auto by_trie = make_parser(accept, reject, keywords({"for", "foo", "if", "int"}));
  for (const char* text : {"for", "if"}) {
    EXPECT_TRUE(by_alt(text)) << text;
    EXPECT_TRUE(by_trie(text)) << text;
  }
  for (const char* text : {"foo", "int"}) {
    EXPECT_FALSE(by_alt(text)) << text;
    EXPECT_TRUE(by_trie(text)) << text;
  }
  EXPECT_EQ(diagnose(by_trie, "fox").message(), "line 1, column 3: found 'x', expected 'o' or 'r'");
}

TEST(Keywords, OneStatePerBeginningInAnyOrder) {
  const Automaton a = keywords({"for", "foo", "if"});
  const Automaton b = keywords({"if", "foo", "for"});
  // f, fo, for, foo, i, if and the root with the two exits.
  EXPECT_EQ(a.size(), 9U);
  EXPECT_EQ(dump(expand(compile(a))), dump(expand(compile(b))));
  EXPECT_EQ(dump(a).substr(0, dump(a).find('\n')), "0: CharRange('f') -> 3, CharRange('i') -> 7, Otherwise -> 2");
}

// The one handler of a keyword set: logs the value that its word's step gives.
struct LoggedValue {
  testing::Logged logged;
  void operator()(int value) const { logged.append(logged.name + " " + std::to_string(value)); }
};
using WordCall = KeywordCall<LoggedValue>;

// One handler for every word: it receives the index of the word found, the same
// in the table run, the Program calling it directly or through its thunk, and the
// run in pieces, on every split of every text.
TEST(Keywords, OneHandlerReceivesTheIndexOfTheWordFound) {
  const std::vector<std::vector<std::string>> sets = {
      {"for", "foo", "if", "int"}, {"a", "ab", "abc"}, {"abc", "a"}, {"", "b", "ba"}, {"ba", "ab", "b"}};
  for (const std::vector<std::string>& words : sets) {
    const testing::CallLog calls;
    const std::vector<KeywordValue> list(words.begin(), words.end());
    const Automaton grammar = keywords(list, LoggedValue{calls.logged("word")});
    const auto direct = make_parser(testing::success, testing::failure, grammar, CallDirectly<WordCall>{});
    const auto through_thunks = make_parser(testing::success, testing::failure, grammar);
    const TransitionTable table = direct.table();
    for (const std::string& text : testing::texts_over("abfoirnt", 3)) {
      const Match want = model(words, text);
      testing::Log expected;
      if (want.accepted) {
        const auto index = std::find(words.begin(), words.end(), want.word) - words.begin();
        expected.push_back("word " + std::to_string(index));
      }
      expected.push_back(want.accepted ? "success" : "failure");
      EXPECT_EQ(testing::record(calls, [&] { return run(testing::success, testing::failure, table, text); }), expected)
          << text;
      EXPECT_EQ(testing::record(calls, [&] { return direct(text); }), expected) << text;
      EXPECT_EQ(testing::record(calls, [&] { return through_thunks(text); }), expected) << text;
      for (const testing::Pieces& pieces : testing::splits_of(text)) {
        testing::PieceEnd end;
        EXPECT_EQ(testing::record(calls, [&] { return testing::run_in_pieces(direct, pieces, end); }), expected)
            << text << " in " << pieces.size() << " pieces";
      }
    }
  }
}

// A hundred words with one handler: one callable type, which a run calls directly
// for every word, a member function of the reader by Method; the words that share
// beginnings each give their own index, and the value given with a word is what
// the handler receives instead.
class WordReader {
 public:
  void word(int value) { found_.push_back(value); }
  const std::vector<int>& found() const { return found_; }

 private:
  std::vector<int> found_;
};

TEST(Keywords, AHundredWordsAreOneDirectType) {
  WordReader reader;
  using OnWord = KeywordCall<Method<&WordReader::word>>;
  std::vector<KeywordValue> words;
  for (int i = 0; i < 100; ++i) words.emplace_back("w" + std::to_string(i));
  const auto parser = make_parser([] { return true; }, [] { return false; },
                                  many(seq(keywords(words, Method<&WordReader::word>{&reader}, "word"), chr(' '))),
                                  CallDirectly<OnWord>{});
  const TransitionTable table = parser.table();
  ASSERT_EQ(table.callees.size(), 100u);
  for (const auto& callee : table.callees) EXPECT_EQ(direct_place(*callee, CallDirectly<OnWord>::types), 0u);
  EXPECT_TRUE(parser("w1 w10 w99 w0 w9 w5 "));
  EXPECT_EQ(reader.found(), (std::vector<int>{1, 10, 99, 0, 9, 5}));
  EXPECT_NE(dump(table).find("word(42)"), std::string::npos);

  WordReader valued;
  const auto by_value = make_parser(
      [] { return true; }, [] { return false; },
      many(seq(keywords({{"for", 7}, {"foo", -1}, {"if", 7}, {"int", 1000}}, Method<&WordReader::word>{&valued}),
               chr(' '))),
      CallDirectly<OnWord>{});
  EXPECT_TRUE(by_value("int foo if for "));
  EXPECT_EQ(valued.found(), (std::vector<int>{1000, -1, 7, 7}));
}

// A list gives every word a value or none; a word given twice is refused as ever.
TEST(Keywords, RefuseValuesForSomeWordsOnly) {
  const auto on_word = [](int) {};
  const std::vector<std::pair<std::vector<KeywordValue>, std::string>> cases = {
      {{{"for", 1}, "if"}, "keywords: the word \"for\" has a value and \"if\" none"},
      {{"for", "in", {"if", 2}}, "keywords: the word \"if\" has a value and \"for\" none"},
      {{"if", "for", "if"}, "keywords: the word \"if\" is given twice"},
      {{{"if", 1}, {"if", 2}}, "keywords: the word \"if\" is given twice"},
  };
  for (const auto& [words, message] : cases) {
    try {
      (void)keywords(words, on_word);
      ADD_FAILURE() << message << ": taken";
    } catch (const InvalidArgument& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(Keywords, RefuseAWordGivenTwice) {
  try {
    (void)keywords({"if", "for", "if"});
    FAIL() << "a word given twice was taken";
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "Invalid_argument(\"keywords: the word \"if\" is given twice\")");
  }
  // A word's every byte is in the message, escaped: what() is a C string.
  try {
    (void)keywords({std::string("a\0b\n", 4), "c", std::string("a\0b\n", 4)});
    FAIL() << "a word given twice was taken";
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "Invalid_argument(\"keywords: the word \"a\\x00\\x62\\n\" is given twice\")");
  }
}

TEST(Keywords, EmptySetRejectsEverything) {
  const auto parser = make_parser(accept, reject, keywords({}));
  EXPECT_FALSE(parser(""));
  EXPECT_FALSE(parser("a"));
}

// end_of_input, through elimination, tabulation, collapse and each run, as the
// model's run takes it.
TEST(EndOfInput, AsTheModel) {
  const Handler f([] {}, "f");
  const std::vector<Automaton> grammars = {
      end_of_input(),
      seq(many1(range('0', '9')), end_of_input()),
      alt(end_of_input(), chr('a')),
      many(alt(chr('a'), then_do(end_of_input(), f))),  // the end read again and again: a cycle
      optional_else(end_of_input(), f),
      seq(optional(end_of_input()), chr('a')),
  };
  for (std::size_t g = 0; g < grammars.size(); ++g) {
    const std::vector<std::string> texts = testing::texts_over("0a", 3);
    try {
      const auto parser = make_parser(accept, reject, grammars[g]);
      for (const std::string& text : texts) {
        const testing::ReferenceResult ref = testing::reference_run(grammars[g], text);
        ASSERT_NE(ref.outcome, testing::Outcome::Endless) << g << " on " << text;
        const Ended<bool> got = parse(parser, text);
        EXPECT_EQ(got.result, ref.outcome == testing::Outcome::Accept) << g << " on " << text;
        EXPECT_EQ(got.consumed, ref.position) << g << " on " << text;
      }
    } catch (const MalformedGrammar&) {
      bool loops = false;
      for (const std::string& text : texts) loops |= testing::reference_run(grammars[g], text).outcome == testing::Outcome::Endless;
      EXPECT_TRUE(loops) << g << " was refused but never loops";
    }
  }
}

TEST(EndOfInput, RejectsTrailingTextAtItsFirstByte) {
  const auto parser = make_parser(accept, reject, seq(many1(range('0', '9')), end_of_input()));
  EXPECT_TRUE(parser("123"));
  EXPECT_FALSE(parser("123;garbage"));
  const Diagnosis d = diagnose(parser, "123;garbage");
  EXPECT_EQ(d.offset, 3U);
  EXPECT_EQ(d.message(), "line 1, column 4: found ';', expected '0'..'9' or end of text");
  EXPECT_EQ(dump(end_of_input()), "0: AtEnd -> 1, Otherwise -> 2\n1: []\n2: []\n");
  EXPECT_EQ(dump(expand(compile(end_of_input()))).substr(0, 23), "0: end Stay -> 1 | else");
}

}  // namespace
}  // namespace tabparse
