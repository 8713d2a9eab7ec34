// tabulate and collapse: how transitions enter a Row, and how chains of plain
// Stay steps are resolved.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/automaton.h"
#include "engine/construct/collapse.h"
#include "engine/dump.h"
#include "engine/error.h"
#include "engine/tables.h"
#include "engine/construct/tabulate.h"

namespace tabparse {
namespace {

using namespace tabparse::detail;  // the construction passes, by their own names

// The tests hand small automata and hand-written tables to tabulate, tabulate_state, collapse and
// follow_stays, and compare the results as dump text or step by step. No parser runs here, so the
// two handlers do nothing: only their names, which the dumps print, and their callee pointers
// matter. A state's place in the automaton is its row's index, and a row has a column for each
// byte value and one more, kEndOfInput. Indices 1 and 2 are the exits accept and reject, which is
// why the tables here keep those places filled even when nothing is tested there.
const Handler f([] {}, "f");
const CharHandler g([](int) {}, "g");

// Sets every column, the end of input included, so a test has to overwrite only the columns it is
// about.
Row filled(Step step) {
  Row row;
  row.fill(step);
  return row;
}

// 0: (Epsilon, 3)
// 3: (Otherwise, 2), (CharRange '0'..'9', 3), (CharRangeAction '5'..'7' g, 4), (Otherwise, 4)
// 4: (CharRange '-', 3), (Action f, 1)
Automaton worked_example() {
  // Targets are positions in this list, so the two empty states must stay: without them the states
  // meant as 3 and 4 would move to 1 and 2.
  return {
      State{{Epsilon{}, 3}},
      State{},
      State{},
      State{{Otherwise{}, 2}, {CharRange{'0', '9'}, 3}, {CharRangeAction{'5', '7', g}, 4}, {Otherwise{}, 4}},
      State{{CharRange{'-', '-'}, 3}, {Action{f}, 1}},
  };
}

TEST(Tabulate, WorkedExample) {
  // In row 3 the later '5'..'7' overwrites the middle of '0'..'9' and leaves '0'..'4' and '8'..'9'
  // around it. The second Otherwise replaces the first, so the default leads to 4 and not to 2.
  EXPECT_EQ(dump(tabulate(worked_example())),
            "0: else Stay -> 3\n"
            "1: else Stay -> -1\n"
            "2: else Stay -> -1\n"
            "3: '0'..'4' Consume -> 3 | '5'..'7' ConsumeCall g -> 4 | '8'..'9' Consume -> 3 | else Stay -> 4\n"
            "4: '-' Consume -> 3 | else StayCall f -> 1\n");
}

TEST(Collapse, WorkedExample) {
  // The dump is taken before collapse runs, so that the last check can show that collapse left its
  // argument unchanged.
  const TransitionTable tabulated = tabulate(worked_example());
  const std::string before = dump(tabulated);
  // State 0 stays to 3 on every symbol, so it ends with the same row as 3. There '7' meets
  // ConsumeCall g at once; '-' has only the default Stay to 4, where it is consumed; 'x' takes the
  // same way and meets StayCall f. The dump lists '-' first because its byte value is below that
  // of '0'.
  const std::string resolved =
      "'-' Consume -> 3 | '0'..'4' Consume -> 3 | '5'..'7' ConsumeCall g -> 4 | '8'..'9' Consume -> 3 | "
      "else StayCall f -> 1\n";
  EXPECT_EQ(dump(collapse(tabulated)), "0: " + resolved +
                                           "1: else Stay -> -1\n"
                                           "2: else Stay -> -1\n"
                                           "3: " + resolved +
                                           "4: '-' Consume -> 3 | else StayCall f -> 1\n");
  EXPECT_EQ(dump(tabulated), before);
}

// Each state against the Row it must give, written as a dump.
TEST(Tabulate, Precedence) {
  struct Case {
    const char* rule;
    State state;
    std::string row;
  };
  // In the case with target -5, 'a' is left as if no range had named it, so the default to 4 takes
  // it along with the other bytes and the dump shows no entry for 'a'.
  const Case cases[] = {
      {"a range beats an earlier default", {{Otherwise{}, 2}, {CharRange{'0', '9'}, 3}},
       "'0'..'9' Consume -> 3 | else Stay -> 2"},
      {"a range beats a later default", {{CharRange{'0', '9'}, 3}, {Action{f}, 2}},
       "'0'..'9' Consume -> 3 | else StayCall f -> 2"},
      {"the later range wins", {{CharRange{'a', 'z'}, 3}, {CharRange{'m', 'm'}, 4}, {Otherwise{}, 2}},
       "'a'..'l' Consume -> 3 | 'm' Consume -> 4 | 'n'..'z' Consume -> 3 | else Stay -> 2"},
      {"the later range wins, reversed", {{CharRange{'m', 'm'}, 4}, {CharRange{'a', 'z'}, 3}, {Otherwise{}, 2}},
       "'a'..'z' Consume -> 3 | else Stay -> 2"},
      {"the last default wins", {{Otherwise{}, 5}, {Action{f}, 6}, {Otherwise{}, 7}}, "else Stay -> 7"},
      {"an Action as the last default", {{Otherwise{}, 5}, {Epsilon{}, 6}, {Action{f}, 7}}, "else StayCall f -> 7"},
      {"Epsilon is a plain Stay", {{Action{f}, 5}, {Epsilon{}, 6}}, "else Stay -> 6"},
      {"lo > hi writes nothing", {{CharRange{'b', 'a'}, 3}, {CharRangeAction{'z', 'a', g}, 3}, {Otherwise{}, 4}},
       "else Stay -> 4"},
      {"no default leaves the rest undefined", {{CharRangeAction{'a', 'c', g}, 3}},
       "'a'..'c' ConsumeCall g -> 3 | else Stay -> -1"},
      {"a negative target counts as unwritten", {{CharRange{'a', 'a'}, -5}, {CharRange{'b', 'b'}, 3}, {Otherwise{}, 4}},
       "'b' Consume -> 3 | else Stay -> 4"},
      {"a state without transitions", {}, "else Stay -> -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const Row row = tabulate_state(c.state);
    EXPECT_EQ(dump(row), c.row);
    // No range covers the end of input: it always holds the default.
    EXPECT_EQ(row[kEndOfInput], row[0x7f]);
  }
}

TEST(Tabulate, FullByteRangeLeavesOnlyTheEndToTheDefault) {
  const State state{{CharRangeAction{0, 255, g}, 3}, {Otherwise{}, 4}};
  const Row row = tabulate_state(state);
  // The inner parentheses are needed because braces do not keep the commas of Step{...} from
  // splitting the macro's arguments.
  for (int c = 0; c < 256; ++c) EXPECT_EQ(row[static_cast<std::size_t>(c)], (Step{Move::ConsumeCall, 3, g.callee()}));
  EXPECT_EQ(row[kEndOfInput], (Step{Move::Stay, 4, nullptr}));
}

TEST(Tabulate, EmptyStateIsAllUndefined) {
  const State empty;
  EXPECT_EQ(tabulate_state(empty), filled(kUndefinedStep));
  // An automaton without states gives no rows at all; the exits are not added for it.
  EXPECT_TRUE(tabulate(Automaton{}).rows.empty());
}

TEST(Collapse, EmptyTableStaysEmpty) { EXPECT_TRUE(collapse(TransitionTable{}).rows.empty()); }

// Rows 1 and 2 are never read by a run, so collapse copies them whatever they hold.
TEST(Collapse, ExitRowsAreCarriedOver) {
  TransitionTable table;
  // Both exit rows would show it if they were resolved: row 1 would become row 3's Consume, and
  // row 2 would run into the target -1. The target 99 lies outside the table but belongs to a
  // Consume, which collapse does not follow.
  table.rows = {filled({Move::Stay, 1, nullptr}), filled({Move::Stay, 3, nullptr}), filled({Move::Stay, -1, nullptr}),
                filled({Move::Consume, 99, nullptr})};
  const TransitionTable collapsed = collapse(table);
  EXPECT_EQ(collapsed.rows[1], table.rows[1]);
  EXPECT_EQ(collapsed.rows[2], table.rows[2]);
}

TEST(Collapse, OnlyPlainInwardStaysAreFollowed) {
  const Step stay_to_accept{Move::Stay, 1, nullptr};
  const Step stay_to_reject{Move::Stay, 2, nullptr};
  const Step consume{Move::Consume, 3, nullptr};
  const Step consume_call{Move::ConsumeCall, 4, g.callee()};
  const Step stay_call{Move::StayCall, 3, f.callee()};
  TransitionTable table;
  // Each step in the loop would change or fail if it were followed: rows 1 and 2 hold undefined
  // steps, and rows 3 and 4 lead on to row 5. The StayCall in row 5 points back to 3, so following
  // it too would go round without end.
  table.rows = {filled(kUndefinedStep), filled(kUndefinedStep), filled(kUndefinedStep),
                filled({Move::Stay, 4, nullptr}), filled({Move::Stay, 5, nullptr}), filled(stay_call)};
  for (const Step& step : {stay_to_accept, stay_to_reject, consume, consume_call, stay_call}) {
    SCOPED_TRACE(dump(step));
    EXPECT_EQ(follow_stays(table, 'x', step), step);
  }
  // A chain of two plain Stays (3 -> 4 -> 5) ends at the step found in the third row,
  // and the StayCall there ends it although its target would lead on.
  EXPECT_EQ(follow_stays(table, 'x', {Move::Stay, 3, nullptr}), stay_call);
}

// A chain keeps its symbol: the next row is asked about the same column.
TEST(Collapse, ChainsKeepTheirColumn) {
  TransitionTable table;
  Row start = filled({Move::Stay, 3, nullptr});
  Row inner = filled({Move::Consume, 1, nullptr});
  // Three columns of the inner row differ, so a lookup in the wrong column shows up in row 0. None
  // of its steps can be followed further, 'x' because it stays to an exit, so row 3 must come out
  // unchanged.
  inner['x'] = {Move::Stay, 2, nullptr};
  inner[kEndOfInput] = {Move::StayCall, 1, f.callee()};
  table.rows = {start, filled(kUndefinedStep), filled(kUndefinedStep), inner};
  const TransitionTable collapsed = collapse(table);
  EXPECT_EQ(collapsed.rows[0], inner);
  EXPECT_EQ(collapsed.rows[3], inner);
}

TEST(Collapse, TargetOutsideTheTableIsAnError) {
  // The table has four rows, so 4 is the first index past its end, and -1 is the target an
  // undefined step carries.
  for (const int target : {-1, -7, 4, 1000}) {
    SCOPED_TRACE(target);
    TransitionTable table;
    Row start = filled({Move::Consume, 1, nullptr});
    // Only the column 'q' leads through row 3 to the bad target; one such column is enough to make
    // collapse throw for the whole table.
    start['q'] = {Move::Stay, 3, nullptr};
    Row inner = filled({Move::Consume, 1, nullptr});
    inner['q'] = {Move::Stay, target, nullptr};
    table.rows = {start, filled(kUndefinedStep), filled(kUndefinedStep), inner};
    EXPECT_THROW(collapse(table), IndexOutOfBounds);
    EXPECT_THROW(follow_stays(table, 'q', start['q']), IndexOutOfBounds);
  }
}

// Steps point at handlers without owning them; the table keeps every callable
// alive, so it outlives the automaton it was built from.
TEST(Tabulate, TableOwnsItsHandlers) {
  // Declared outside the block so that it is still there when the automaton, and the handler made
  // inside it, are destroyed at the closing brace.
  TransitionTable table;
  {
    const Automaton a{State{{CharRangeAction{'a', 'a', CharHandler([](int) {}, "tmp")}, 1}, {Otherwise{}, 2}}, State{},
                      State{}};
    table = tabulate(a);
  }
  // This one is an ASSERT because the next line reads through the pointer, which is only valid if
  // the table shares ownership of the callable.
  ASSERT_NE(table.rows[0]['a'].callee, nullptr);
  EXPECT_EQ(table.rows[0]['a'].callee->name, "tmp");
}

}  // namespace
}  // namespace tabparse
