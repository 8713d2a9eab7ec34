#include "bench/large/large_grammars.h"

#include <unordered_set>

#include "bench/large/c_lexer.h"
#include "bench/large/http_heads.h"
#include "engine/combinators.h"
#include "engine/error.h"
#include "engine/keywords.h"
#include "engine/parser.h"

namespace large {

using namespace tabparse;

namespace {

// A fixed linear congruential generator, the one tools/grammar_probe draws from.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : state_(seed) {}
  std::uint64_t operator()() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_ >> 33;
  }

 private:
  std::uint64_t state_;
};

// The words of tools/grammar_probe: `count` of them, or the first `count` distinct.
std::vector<std::string> words(std::size_t count, bool distinct) {
  Draw draw(12345);
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  while (out.size() < count) {
    const int length = 3 + static_cast<int>(draw() % 8);
    std::string word;
    for (int j = 0; j < length; ++j) word += static_cast<char>('a' + draw() % 26);
    if (!distinct || seen.insert(word).second) out.push_back(std::move(word));
  }
  return out;
}

std::string words_text(const std::vector<std::string>& words, std::size_t bytes) {
  Draw draw(4242);
  std::string out;
  out.reserve(bytes + 16);  // a word or so past `bytes`, without doubling on the way
  while (out.size() < bytes && !words.empty()) out += words[draw() % words.size()] + ' ';
  return out;
}

}  // namespace

Shape shape_named(std::string_view name) {
  if (name == "keywords") return Shape::Keywords;
  if (name == "trie") return Shape::Trie;
  if (name == "lexer") return Shape::Lexer;
  if (name == "heads") return Shape::Heads;
  throw InvalidArgument("unknown shape '" + std::string(name) + "' (keywords, trie, lexer or heads)");
}

Grammar grammar(Shape shape, std::size_t count, Counts& counts) {
  const Handler count_word(Count{&counts}, "word");
  switch (shape) {
    case Shape::Keywords: {
      Grammar g{{}, words(count, false)};
      Automaton a;
      {
        std::vector<Automaton> all;
        for (const std::string& word : g.words) all.push_back(literal(word));
        a = alt(all);
      }
      // One step at a time, each operand let go once used: the grammar of 10,000
      // words is tens of megabytes, and the nested calls held four of them.
      a = seq(a, chr(' '));
      a = then_do(a, count_word);
      g.automaton = many(a);
      return g;
    }
    case Shape::Trie: {
      Grammar g{{}, words(count, true)};
      Automaton a = keywords(std::vector<Keyword>(g.words.begin(), g.words.end()));
      a = seq(a, chr(' '));
      a = then_do(a, count_word);
      g.automaton = many(a);
      return g;
    }
    case Shape::Lexer:
      return Grammar{c_lexer(counts), {}};
    case Shape::Heads:
      return Grammar{http_heads(counts), {}};
  }
  throw InvalidArgument("unknown shape");
}

namespace {

// A Parser over `table` that calls the handlers of `F...` directly, as make_parser
// with CallDirectly<F...> would over the automaton.
template <class... F>
auto parser_over(const CompactTable& table, CallDirectly<F...>) {
  auto accept = [] { return true; };
  auto reject = [] { return false; };
  return Parser<decltype(accept), decltype(reject), F...>(accept, reject, table);
}

}  // namespace

std::string text(Shape shape, const Grammar& g, Counts& counts, std::size_t bytes) {
  return text(shape, g, shape == Shape::Keywords ? compile(g.automaton) : CompactTable{}, counts, bytes);
}

std::string text(Shape shape, const Grammar& g, const CompactTable& table, Counts& counts, std::size_t bytes) {
  switch (shape) {
    case Shape::Keywords: {
      // The words that a run of the grammar accepts on their own: alt does not give
      // back what a failed alternative consumed, so a word whose first letters begin
      // an earlier word is never reached. The Parser is let go before the text
      // is made: together they were the peak of the process that emits.
      std::vector<std::string> reached;
      {
        const auto parser = parser_over(table, Direct{});
        for (const std::string& word : g.words) {
          counts = {};
          if (parser(word + ' ') && counts.tokens == 1) reached.push_back(word);
        }
      }
      return words_text(reached, bytes);
    }
    case Shape::Trie:
      return words_text(g.words, bytes);
    case Shape::Lexer:
      return c_text(bytes);
    case Shape::Heads:
      return http_text(bytes);
  }
  throw InvalidArgument("unknown shape");
}

}  // namespace large
