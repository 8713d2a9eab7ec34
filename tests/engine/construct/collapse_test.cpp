// collapse: how chains of plain Stay steps are resolved, each entry to the step at
// the end of its chain in the same column, and the chains that cannot be.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/automaton.h"
#include "engine/construct/collapse.h"
#include "engine/construct/tabulate.h"
#include "engine/dump.h"
#include "engine/error.h"
#include "engine/tables.h"

namespace tabparse {
namespace {

using namespace tabparse::detail;  // the construction passes, by their own names

const Handler f([] {}, "f");
const CharHandler g([](int) {}, "g");

Row filled(Step step) {
  Row row;
  row.fill(step);
  return row;
}

// 0: (Epsilon, 3)
// 3: (Otherwise, 2), (CharRange '0'..'9', 3), (CharRangeAction '5'..'7' g, 4), (Otherwise, 4)
// 4: (CharRange '-', 3), (Action f, 1)
Automaton worked_example() {
  return {
      State{{Epsilon{}, 3}},
      State{},
      State{},
      State{{Otherwise{}, 2}, {CharRange{'0', '9'}, 3}, {CharRangeAction{'5', '7', g}, 4}, {Otherwise{}, 4}},
      State{{CharRange{'-', '-'}, 3}, {Action{f}, 1}},
  };
}

TEST(Collapse, WorkedExample) {
  const TransitionTable tabulated = tabulate(worked_example());
  const std::string before = dump(tabulated);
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

TEST(Collapse, EmptyTableStaysEmpty) { EXPECT_TRUE(collapse(TransitionTable{}).rows.empty()); }

// Rows 1 and 2 are never read by a run, so collapse copies them whatever they hold.
TEST(Collapse, ExitRowsAreCarriedOver) {
  TransitionTable table;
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
  inner['x'] = {Move::Stay, 2, nullptr};
  inner[kEndOfInput] = {Move::StayCall, 1, f.callee()};
  table.rows = {start, filled(kUndefinedStep), filled(kUndefinedStep), inner};
  const TransitionTable collapsed = collapse(table);
  EXPECT_EQ(collapsed.rows[0], inner);
  EXPECT_EQ(collapsed.rows[3], inner);
}

TEST(Collapse, TargetOutsideTheTableIsAnError) {
  for (const int target : {-1, -7, 4, 1000}) {
    SCOPED_TRACE(target);
    TransitionTable table;
    Row start = filled({Move::Consume, 1, nullptr});
    start['q'] = {Move::Stay, 3, nullptr};
    Row inner = filled({Move::Consume, 1, nullptr});
    inner['q'] = {Move::Stay, target, nullptr};
    table.rows = {start, filled(kUndefinedStep), filled(kUndefinedStep), inner};
    EXPECT_THROW(collapse(table), IndexOutOfBounds);
    EXPECT_THROW(follow_stays(table, 'q', start['q']), IndexOutOfBounds);
  }
}

// A chain that comes back to a row it passed would send a run round for ever:
// collapse refuses it, naming the row and the symbol where the chain closes.
TEST(Collapse, ACycleOfPlainStaysIsRefused) {
  TransitionTable table;
  Row start = filled({Move::Consume, 1, nullptr});
  start['x'] = {Move::Stay, 3, nullptr};
  Row there = filled({Move::Consume, 1, nullptr});
  there['x'] = {Move::Stay, 4, nullptr};
  Row back = filled({Move::Consume, 1, nullptr});
  back['x'] = {Move::Stay, 3, nullptr};
  table.rows = {start, filled(kUndefinedStep), filled(kUndefinedStep), there, back};
  try {
    collapse(table);
    ADD_FAILURE() << "a cycle of plain Stays was collapsed";
  } catch (const MalformedGrammar& e) {
    EXPECT_EQ(e.state(), 3);
    EXPECT_EQ(e.symbol(), 'x');
  }
  EXPECT_THROW(follow_stays(table, 'x', start['x']), MalformedGrammar);
}

// Long chains that run into one another, as nested options make them: every entry
// ends where follow_stays takes it, and no plain inward Stay is left. The chains
// on 'a' and at the end of the text go through every row; those on 'b' skip
// every other row and join them.
TEST(Collapse, EveryEntryEndsWhereItsChainEnds) {
  constexpr int kLast = 42;
  TransitionTable table;
  table.rows.assign(kLast + 1, filled({Move::Consume, 0, nullptr}));
  table.rows[1] = table.rows[2] = filled(kUndefinedStep);
  table.rows[0]['a'] = {Move::Stay, 20, nullptr};
  table.rows[0]['b'] = {Move::Stay, 3, nullptr};
  table.rows[0][kEndOfInput] = {Move::Stay, 3, nullptr};
  for (int row = 3; row <= kLast; ++row) {
    Row& r = table.rows[static_cast<std::size_t>(row)];
    r['a'] = row < kLast ? Step{Move::Stay, row + 1, nullptr} : Step{Move::ConsumeCall, 0, g.callee()};
    r['b'] = row + 2 <= kLast ? Step{Move::Stay, row + 2, nullptr} : Step{Move::StayCall, 1, f.callee()};
    r[kEndOfInput] = row < kLast ? Step{Move::Stay, row + 1, nullptr} : Step{Move::Stay, 1, nullptr};
  }
  const TransitionTable collapsed = collapse(table);
  const int symbols[] = {'a', 'b', 'c', kEndOfInput};
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    if (is_exit(static_cast<int>(row))) continue;
    for (const int symbol : symbols) {
      SCOPED_TRACE(std::to_string(row) + " at " + std::to_string(symbol));
      const Step step = collapsed.rows[row][static_cast<std::size_t>(symbol)];
      EXPECT_EQ(step, follow_stays(table, symbol, table.rows[row][static_cast<std::size_t>(symbol)]));
      EXPECT_FALSE(step.move == Move::Stay && !is_exit(step.target));
    }
  }
  EXPECT_EQ(collapsed.rows[0]['a'], (Step{Move::ConsumeCall, 0, g.callee()}));
  EXPECT_EQ(collapsed.rows[0]['b'], (Step{Move::StayCall, 1, f.callee()}));
  EXPECT_EQ(collapsed.rows[0][kEndOfInput], (Step{Move::Stay, 1, nullptr}));
}

}  // namespace
}  // namespace tabparse
