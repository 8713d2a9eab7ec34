// PartRuns runs each part of a grammar from the grammar's own steps: for every
// part that compiles on its own, its runs end where diagnose ends on the part's
// compiled table, and the texts it gives are ones that table accepts whole. Over
// random grammars of every combinator and primitive. A run that meets a commit's
// failure ends there, and so does the run of every part that holds it.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/combinators.h"
#include "engine/compile.h"
#include "engine/construct/part_runs.h"
#include "engine/construct/structure.h"
#include "engine/diagnose.h"
#include "engine/error.h"
#include "engine/keywords.h"

namespace tabparse {
namespace {

using namespace detail;

class RandomGrammars {
 public:
  explicit RandomGrammars(std::uint64_t seed) : rng_(seed) {}

  Automaton grammar(int depth) {
    if (depth == 0 || pick(4) == 0) return leaf();
    switch (pick(11)) {
      case 0:
      case 1: return seq(grammar(depth - 1), grammar(depth - 1));
      case 2:
      case 3: return alt(grammar(depth - 1), grammar(depth - 1));
      case 4: return optional(grammar(depth - 1));
      case 5: return many(grammar(depth - 1));
      case 6: return many1(grammar(depth - 1));
      case 7: return then_do(grammar(depth - 1), handler_);
      case 8: return optional_else(grammar(depth - 1), handler_);
      case 9: return commit(grammar(depth - 1));
      default: {
        std::vector<Automaton> parts;
        for (int n = 2 + pick(3); n > 0; --n) parts.push_back(grammar(depth - 1));
        return pick(2) ? alt(parts) : seq(parts);
      }
    }
  }

  std::string text() {
    std::string t;
    for (int n = pick(6); n > 0; --n) t += "abc-0 xz"[pick(8)];
    return t;
  }

  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

 private:
  std::string word() {
    std::string w;
    for (int n = 1 + pick(3); n > 0; --n) w += "abc"[pick(3)];
    return w;
  }

  Automaton leaf() {
    switch (pick(6)) {
      case 0: return chr("abc-0 "[pick(6)]);
      case 1: {
        const char lo = "abc"[pick(3)];
        return range(lo, static_cast<char>(lo + pick(3)));
      }
      case 2: return literal(word());
      case 3: return end_of_input();
      case 4: {
        std::vector<Keyword> words;
        for (int n = 1 + pick(3); n > 0; --n) {
          const std::string w = word();
          bool given = false;
          for (const Keyword& k : words) given = given || k.word == w;
          if (!given) words.push_back(Keyword{w});
        }
        return keywords(words);
      }
      default: return range('0', '9');
    }
  }

  std::mt19937_64 rng_;
  Handler handler_{[] {}, "h"};
};

TEST(PartRuns, AgreeWithTheCompiledPart) {
  RandomGrammars random(7);
  std::size_t compared = 0;
  for (int i = 0; i < 1500; ++i) {
    const Automaton g = random.grammar(1 + random.pick(5));
    const Structure structure(g);
    PartRuns runs(g, structure);
    for (int node = 0; node < structure.size(); ++node) {
      const Node& n = structure[node];
      std::optional<CompactTable> table;
      try {
        table = compile(part(g, n.start, n.length));
      } catch (const Error&) {
        continue;  // make_parser would refuse the part
      }
      for (int t = 0; t < 10; ++t) {
        const std::string text = random.text();
        const Diagnosis d = diagnose(*table, text);
        const std::optional<PartRuns::Ended> ended = runs.run(node, text);
        ASSERT_TRUE(ended) << "grammar " << i << ", node " << node << ", on \"" << text << "\"";
        EXPECT_EQ(ended->accepted, d.accepted) << "grammar " << i << ", node " << node << ", on \"" << text << "\"";
        EXPECT_EQ(ended->offset, d.offset) << "grammar " << i << ", node " << node << ", on \"" << text << "\"";
        ++compared;
      }
      if (!runs.runnable(node)) continue;
      for (const std::string& text : runs.accepted_texts(node, 8)) {
        const Diagnosis d = diagnose(*table, text);
        EXPECT_TRUE(d.accepted && d.offset == text.size())
            << "grammar " << i << ", node " << node << ", \"" << text << "\"";
      }
    }
  }
  EXPECT_GT(compared, 50'000U);
}

// The failure of a commit's operand, once it has read, is the failure of every
// part around it: the alt does not try its second alternative, the many does not
// stop. The operand run alone fails as its own parser would.
TEST(PartRuns, ACommitThatFailsEndsEveryPartThatHoldsIt) {
  const Automaton ab = seq(chr('a'), chr('b'));
  const Automaton g = seq(many(alt(commit(ab), chr('c'))), end_of_input());
  const Structure s(g);
  PartRuns runs(g, s);
  const int repeated = s[0].operands[0];
  const int choice = s[repeated].operands[0];
  const int committed = s[choice].operands[0];
  const int operand = s[committed].operands[0];
  ASSERT_EQ(s[committed].kind, "commit");
  struct Case {
    int node;
    const char* text;
    bool accepted;
    std::size_t offset;
    bool fails_all;
  };
  for (const Case& c : std::vector<Case>{{0, "abcab", true, 5, false},
                                         {0, "cac", false, 2, true},
                                         {repeated, "aba", false, 3, true},
                                         {choice, "ac", false, 1, true},
                                         {choice, "c", true, 1, false},
                                         {committed, "x", false, 0, false},
                                         {committed, "a", false, 1, true},
                                         {operand, "ac", false, 1, false}}) {
    const std::optional<PartRuns::Ended> ended = runs.run(c.node, c.text);
    ASSERT_TRUE(ended) << c.node << " on " << c.text;
    EXPECT_EQ(ended->accepted, c.accepted) << c.node << " on " << c.text;
    EXPECT_EQ(ended->offset, c.offset) << c.node << " on " << c.text;
    EXPECT_EQ(ended->fails_all, c.fails_all) << c.node << " on " << c.text;
  }
  EXPECT_TRUE(runs.runnable(committed));
  EXPECT_EQ(runs.accepted_texts(committed, 8), (std::vector<std::string>{"ab"}));
  EXPECT_EQ(runs.accepted_texts(choice, 8), (std::vector<std::string>{"c", "ab"}));
}

// A part that holds a loop a run of the grammar reaches is not run: make_parser
// refuses it. One that only dead code holds is, where its runs end. A loop that
// a run meets in a commit's first copy is its operand's too.
TEST(PartRuns, PartsThatLoop) {
  const Automaton reached = seq(chr('x'), many(optional(chr('a'))));
  const Structure s(reached);
  PartRuns runs(reached, s);
  EXPECT_FALSE(runs.runnable(0));
  EXPECT_TRUE(runs.runnable(s[0].operands[0]));
  EXPECT_FALSE(runs.runnable(s[0].operands[1]));

  const Automaton dead = alt(optional(chr('x')), seq(chr('y'), many(optional(chr('a')))));
  const Structure d(dead);
  PartRuns dead_runs(dead, d);
  const int second = d[0].operands[1];
  EXPECT_TRUE(dead_runs.runnable(second));
  EXPECT_FALSE(dead_runs.run(second, "y"));  // its run goes round the loop at the end
  const std::optional<PartRuns::Ended> rejected = dead_runs.run(second, "z");
  ASSERT_TRUE(rejected);
  EXPECT_FALSE(rejected->accepted);

  // A run of the grammar meets this loop in commit's first copy only (the second
  // is entered past the 'y'), but the operand alone meets it from its head.
  const Automaton committed = commit(seq(alt(many(end_of_input()), chr('x')), chr('y')));
  const Structure c(committed);
  PartRuns committed_runs(committed, c);
  const int operand = c[0].operands[0];
  const int choice = c[operand].operands[0];
  EXPECT_FALSE(committed_runs.runnable(0));
  EXPECT_FALSE(committed_runs.runnable(operand));
  EXPECT_FALSE(committed_runs.runnable(choice));
  EXPECT_FALSE(committed_runs.runnable(c[choice].operands[0]));
  EXPECT_TRUE(committed_runs.runnable(c[choice].operands[1]));
}

}  // namespace
}  // namespace tabparse
