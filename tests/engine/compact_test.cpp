// Compact tables against the full-width reference, seq and alt over lists against
// the binary fold, and the misuses that construction and the run must survive.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/construct/collapse.h"
#include "engine/combinators.h"
#include "engine/compact.h"
#include "engine/dump.h"
#include "engine/construct/eliminate.h"
#include "engine/error.h"
#include "engine/run/fusion.h"
#include "engine/construct/merge_columns.h"
#include "engine/parser.h"
#include "engine/runner.h"
#include "engine/construct/tabulate.h"
#include "tests/engine/random_automata.h"
#include "tests/engine/run_cases.h"

namespace tabparse::testing {
namespace {

using namespace tabparse::detail;  // the construction passes, by their own names

bool accepted() { return true; }
bool rejected() { return false; }

// The collapsed table at full width, entry by entry: each state's own row, and each
// entry followed along its column one link at a time.
TransitionTable reference_table(const Automaton& eliminated) {
  TransitionTable rows;
  for (const State& state : eliminated) rows.rows.push_back(tabulate_state(state));
  TransitionTable collapsed = rows;
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    if (is_exit(static_cast<int>(i))) continue;
    for (int symbol = 0; symbol < kRowWidth; ++symbol)
      collapsed.rows[i][static_cast<std::size_t>(symbol)] =
          follow_stays(rows, symbol, rows.rows[i][static_cast<std::size_t>(symbol)]);
  }
  return collapsed;
}

// The dump of what `build` gives, or the kind of error it raises: where a cycle is
// reported may differ between two ways of finding it, but not that it is.
template <class Build>
std::string outcome(const Build& build) {
  try {
    return dump(build());
  } catch (const MalformedGrammar&) {
    return "MalformedGrammar";
  } catch (const IndexOutOfBounds&) {
    return "IndexOutOfBounds";
  }
}

// The compact passes give, at full width, what the reference gives, or raise what
// it raises, over random grammars and hand-made automata that break the rules.
TEST(Compact, MatchesTheFullWidthReference) {
  RandomAutomata random(2024);
  for (int i = 0; i < 400; ++i) {
    const Automaton a = i % 2 == 0 ? random.grammar(4) : random.hand_made(8);
    SCOPED_TRACE(dump(a));
    const Automaton eliminated = eliminate_epsilons(a);
    EXPECT_EQ(outcome([&] { return expand(merge_columns(collapse(tabulate_compact(eliminated)))); }),
              outcome([&] { return reference_table(eliminated); }));
  }
}

// One class per set of symbols that no row tells apart, the end of input always
// apart; and a table compacted from its full form comes back the same.
TEST(Compact, ClassesAreWhatRowsTellApart) {
  struct Case {
    const char* name;
    Automaton grammar;
    std::size_t classes;
  };
  std::vector<Automaton> letters;
  for (char c = 'a'; c <= 'z'; ++c) letters.push_back(chr(c));
  const Case cases[] = {
      // 'a', every other byte, and the end, though the end reads as the others do.
      {"chr", chr('a'), 3},
      // The digits ('0' and '1'), ',', '-', ' ', every other byte, and the end.
      {"numbers", logged_numbers(CallLog{}), 6},
      // Each letter, every other byte, and the end.
      {"letters", alt(letters), 28},
      {"two halves", seq(range(0, 127), range(128, 255)), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CompactTable table = compile(c.grammar);
    EXPECT_EQ(table.width(), c.classes);
    EXPECT_EQ(table.classes().of(kEndOfInput), table.width() - 1);
    const TransitionTable full = expand(table);
    EXPECT_EQ(dump(expand(compact(full))), dump(full));
    EXPECT_EQ(compact(full).width(), c.classes);
  }
}

TEST(Compact, ReadsAreChecked) {
  const CompactTable table = compile(chr('a'));
  EXPECT_THROW(table.at(table.rows(), 0), IndexOutOfBounds);
  EXPECT_THROW(table.at(0, table.width()), IndexOutOfBounds);
  EXPECT_THROW(table(0, 257), IndexOutOfBounds);
  EXPECT_THROW(table(0, -1), IndexOutOfBounds);
  FusedStep step;
  EXPECT_THROW(fuse_step(table, table.rows(), 0, step), IndexOutOfBounds);
  EXPECT_THROW(fuse_step(table, 0, table.width(), step), IndexOutOfBounds);
  const TransitionTable full = expand(table);
  EXPECT_THROW(fuse_step(full, 0, kRowWidth, step), IndexOutOfBounds);
  EXPECT_THROW(fuse_step(full, 0, -1, step), IndexOutOfBounds);
  EXPECT_THROW(follow_stays(full, 300, Step{Move::Stay, 0, nullptr}), IndexOutOfBounds);
  EXPECT_THROW(follow_stays(full, -1, Step{Move::Stay, 0, nullptr}), IndexOutOfBounds);
}

// seq and alt over a list build the automaton of the binary fold from the right,
// state for state.
TEST(LinearBuilding, ListsGiveTheBinaryFold) {
  RandomAutomata random(77);
  for (int i = 0; i < 60; ++i) {
    std::vector<Automaton> parts;
    const int count = 1 + i % 7;
    for (int j = 0; j < count; ++j) parts.push_back(i % 3 == 2 ? random.hand_made(5) : random.grammar(3));
    auto fold = [&](Automaton (*op)(const Automaton&, const Automaton&)) {
      Automaton folded = parts.back();
      for (std::size_t j = parts.size() - 1; j-- > 0;) folded = op(parts[j], folded);
      return folded;
    };
    auto seq_fold = [&] { return fold(seq); };
    auto alt_fold = [&] { return fold(alt); };
    EXPECT_EQ(outcome([&] { return seq(parts); }), outcome(seq_fold)) << i;
    EXPECT_EQ(outcome([&] { return alt(parts); }), outcome(alt_fold)) << i;
  }
  const Automaton a = chr('a');
  const Automaton b = chr('b');
  EXPECT_EQ(dump(alt({a, b, a})), dump(alt(a, alt(b, a))));
}

TEST(LinearBuilding, BadListsAreRefused) {
  EXPECT_THROW(seq(std::vector<Automaton>{}), InvalidArgument);
  EXPECT_THROW(alt(std::vector<Automaton>{}), InvalidArgument);
  const Automaton short_one{State{}, State{}};
  EXPECT_THROW(alt({chr('a'), short_one}), IndexOutOfBounds);
  EXPECT_THROW(seq({short_one, chr('a')}), IndexOutOfBounds);
}

// A keyword set built from a list of words, as the README shows.
TEST(LinearBuilding, KeywordSet) {
  std::vector<Automaton> keywords;
  for (const char* word : {"if", "in", "int", "else"}) keywords.push_back(literal(word));
  const auto parser = make_parser(accepted, rejected, alt(keywords));
  EXPECT_TRUE(parser("if"));
  EXPECT_TRUE(parser("else"));
  EXPECT_FALSE(parser("x"));
}

// A char names its byte, even where char is signed.
TEST(Primitives, CharMeansItsByte) {
  EXPECT_TRUE(make_parser(accepted, rejected, chr('\xe9'))("\xe9"));
  EXPECT_TRUE(make_parser(accepted, rejected, range('\x80', '\xff'))("\xc3"));
  EXPECT_FALSE(make_parser(accepted, rejected, range('\x80', '\xff'))("a"));
  int seen = -1;
  const CharHandler see([&seen](int code) { seen = code; }, "see");
  EXPECT_TRUE(make_parser(accepted, rejected, chr_with('\xff', see))("\xff"));
  EXPECT_EQ(seen, 255);
  // Other integers are the code itself.
  EXPECT_EQ(dump(chr(233)), dump(chr('\xe9')));
  EXPECT_EQ(dump(chr(static_cast<unsigned char>(0xe9))), dump(chr('\xe9')));
}

// A step's handlers are the state's: a row made from a temporary state would point
// at freed handlers, so that call does not compile.
template <class S>
concept Tabulable = requires(S&& state) { tabulate_state(std::forward<S>(state)); };
static_assert(Tabulable<State&> && Tabulable<const State&>);
static_assert(!Tabulable<State> && !Tabulable<const State>);

static_assert(continuations_fit<bool (*)(), bool (*)()>);
static_assert(!continuations_fit<bool (*)(), int (*)()>);

// compile is the whole construction: it refuses an empty handler as make_parser
// does, naming the state as the grammar's author built it, and the symbol only
// where the step is taken at one.
TEST(EmptyHandler, NamedByTheAuthorsStateAndSymbol) {
  struct Case {
    const char* name;
    Automaton grammar;
    int state;
    int symbol;
  };
  const Case cases[] = {
      {"CharHandler at one symbol", seq(chr('a'), chr_with('b', CharHandler{})), 6, 'b'},
      {"CharHandler over a range", range_with('0', '9', CharHandler{}), 0, MalformedGrammar::kAnySymbol},
      {"Handler that applies to every symbol", many_after(Handler{}, chr('a')), 0, MalformedGrammar::kAnySymbol},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int via_parser = 0; via_parser < 2; ++via_parser) {
      try {
        if (via_parser == 1)
          make_parser(accepted, rejected, c.grammar);
        else
          compile(c.grammar);
        ADD_FAILURE() << "an empty handler was accepted";
      } catch (const MalformedGrammar& e) {
        EXPECT_EQ(e.state(), c.state) << e.what();
        EXPECT_EQ(e.symbol(), c.symbol) << e.what();
        EXPECT_NE(std::string(e.what()).find("empty handler"), std::string::npos) << e.what();
      }
    }
  }
}

// A Parser or Program moved from is empty: it runs over no rows and says so,
// and it can be assigned to and destroyed.
TEST(MovedFrom, ParserRaisesAndCanBeReused) {
  auto parser = make_parser(accepted, rejected, seq(chr('a'), chr('b')));
  auto moved = std::move(parser);
  EXPECT_TRUE(moved("ab"));
  EXPECT_THROW(parser("ab"), IndexOutOfBounds);  // NOLINT(bugprone-use-after-move): what this test is about
  EXPECT_EQ(parser.program().rows(), 0u);
  EXPECT_TRUE(parser.table().rows.empty());
  EXPECT_THROW(run(accepted, rejected, parser.table(), "ab"), IndexOutOfBounds);
  parser = std::move(moved);
  EXPECT_TRUE(parser("ab"));
  EXPECT_FALSE(parser("ax"));
}

TEST(MovedFrom, ProgramRaisesAndCanBeReused) {
  Program program(compile(chr('a')));
  Program moved(std::move(program));
  EXPECT_TRUE(moved.run(accepted, rejected, "a"));
  EXPECT_EQ(program.rows(), 0u);  // NOLINT(bugprone-use-after-move): what this test is about
  EXPECT_EQ(program.fused_calls(), 0u);
  EXPECT_THROW(program.run(accepted, rejected, "a"), IndexOutOfBounds);
  program = std::move(moved);
  EXPECT_TRUE(program.run(accepted, rejected, "a"));
  Program large(compile(alt(std::vector<Automaton>(200, seq(chr('x'), chr('y'))))));
  EXPECT_GT(large.rows(), 40u);  // past the size where rows are indexed by byte
  program = std::move(large);
  EXPECT_TRUE(program.run(accepted, rejected, "xy"));
  EXPECT_THROW(large.run(accepted, rejected, "xy"), IndexOutOfBounds);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace tabparse::testing
