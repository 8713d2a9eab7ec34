// check_choices on a grammar as large as a real lexer's: one alt over hundreds of
// random words. It finds what checking each alternative against the rest finds
// (the count below is what the check found when it compiled every part), and the
// texts that the alt gains where an alternative reads part of a word and fails;
// each finding holds when the alternatives it names are made into parsers and run.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/check_choices.h"
#include "engine/combinators.h"
#include "engine/parser.h"

namespace tabparse {
namespace {

using namespace detail;

// The same words on every machine: a fixed linear congruential generator.
std::vector<std::string> random_words(std::size_t n) {
  std::uint64_t state = 12345;
  auto draw = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
  };
  std::vector<std::string> words;
  for (std::size_t i = 0; i < n; ++i) {
    std::string word;
    for (std::uint64_t length = 3 + draw() % 8; length > 0; --length) word += static_cast<char>('a' + draw() % 26);
    words.push_back(word);
  }
  return words;
}

// alt over words[from..].
Automaton alt_from(const std::vector<Automaton>& words, std::size_t from) {
  return alt(std::span(words).subspan(from));
}

Ended<bool> on(const Automaton& grammar, const std::string& text) {
  return make_parser([] { return true; }, [] { return false; }, grammar).parse(text);
}

// The alternative a path names: "alt" is the first alt, "alt[2] × k > alt" (or k
// times "alt[2] > " written out, for k up to 2) the one k alternatives on.
std::size_t alternative(const std::string& path) {
  const std::string counted = "alt[2] × ";
  if (path.rfind(counted, 0) == 0) {
    std::string digits = path.substr(counted.size(), path.find(' ', counted.size()) - counted.size());
    std::erase(digits, ',');
    return std::stoul(digits);
  }
  std::size_t k = 0;
  for (std::size_t at = 0; path.compare(at, 9, "alt[2] > ") == 0; at += 9) ++k;
  return k;
}

TEST(CheckChoicesScale, LongAltOfWords) {
  const std::vector<std::string> texts = random_words(400);
  std::vector<Automaton> words;
  for (const std::string& w : texts) words.push_back(literal(w));
  const std::vector<ChoiceReport> reports = check_choices(alt(words));
  std::size_t lost = 0;
  std::size_t gained = 0;
  for (const ChoiceReport& r : reports) {
    SCOPED_TRACE(r.message);
    EXPECT_LT(r.path.size(), 32U);
    const std::size_t k = alternative(r.path);
    ASSERT_LT(k + 1, words.size());
    EXPECT_EQ(r.path.substr(r.path.size() - 3), "alt");
    if (!r.commit.empty()) {
      // A gain: the whole alt accepts the example, because the alternative at
      // the path reads some of it and fails, and the rest accepts from there.
      ++gained;
      const Ended<bool> whole = on(alt_from(words, 0), r.example);
      EXPECT_TRUE(whole.result && whole.consumed == r.example.size());
      const Ended<bool> first = on(words[k], r.example);
      EXPECT_FALSE(first.result);
      ASSERT_GT(first.consumed, 0U);
      const std::string rest_text = r.example.substr(first.consumed);
      const Ended<bool> rest = on(alt_from(words, k + 1), rest_text);
      EXPECT_TRUE(rest.result && rest.consumed == rest_text.size());
      continue;
    }
    ++lost;
    // The rest accepts the example whole; the alt at the path does not, because
    // its first alternative reads some of it.
    const Ended<bool> rest = on(alt_from(words, k + 1), r.example);
    EXPECT_TRUE(rest.result && rest.consumed == r.example.size());
    const Ended<bool> here = on(alt_from(words, k), r.example);
    EXPECT_FALSE(here.result && here.consumed == r.example.size());
    EXPECT_GT(on(words[k], r.example).consumed, 0U);
  }
  EXPECT_EQ(lost, 118U);
  EXPECT_EQ(gained, 26U);
}

// A long literal, and a repetition at its end that eats what follows it.
TEST(CheckChoicesScale, LongLiteral) {
  std::string text;
  for (const std::string& w : random_words(800)) text += w;
  ASSERT_GT(text.size(), 5000U);
  EXPECT_TRUE(check_choices(literal(text)).empty());
  const std::vector<ChoiceReport> reports = check_choices(seq({literal(text), many(chr('a')), chr('a')}));
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].path, "seq[2] > seq");
  EXPECT_EQ(reports[0].example, "a");
}

}  // namespace
}  // namespace tabparse
