// fuse_step: the chain of steps that consume nothing, followed from one entry along
// its column, with the handlers it calls on the way; where it ends, where it is
// cut after kMaxFusedCalls calls, and a cycle, which fusion cuts and a run still
// goes round.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/combinators.h"
#include "engine/compact.h"
#include "engine/compile.h"
#include "engine/construct/eliminate.h"
#include "engine/construct/tabulate.h"
#include "engine/emit.h"
#include "engine/error.h"
#include "engine/run/fusion.h"
#include "engine/tables.h"
#include "tests/engine/random_automata.h"
#include "tests/engine/run_cases.h"

namespace tabparse::testing {
namespace {

using namespace tabparse::detail;  // fusion and the passes, by their own names

std::vector<std::string> names(const FusedStep& step) {
  std::vector<std::string> out;
  for (const CalleeBase* callee : step.calls) out.push_back(callee->name);
  return out;
}

FusedStep fused(const TransitionTable& table, std::size_t row, int symbol) {
  FusedStep step;
  fuse_step(table, row, symbol, step);
  return step;
}

// From row 0, each symbol starts a chain of another shape.
TEST(Fusion, ChainsEndAtTheirFirstConsumingStepOrExit) {
  const CallLog c;
  const Handler f = c.handler("f");
  const Handler g = c.handler("g");
  const CharHandler h = c.char_handler("h");
  TransitionTable t = blank_table(6, {f.handle(), g.handle(), h.handle()});
  set_row(t, 0, stay(2),
          {{'a', stay_call(f, 3)}, {'b', stay_call(f, 4)}, {'c', stay(3)}, {'d', stay_call(g, 9)}, {'e', consume(5)}});
  set_row(t, 3, consume(0), {{'a', stay_call(g, 4)}, {'c', stay_call(g, 4)}});
  set_row(t, 4, stay_call(g, 1), {{'a', consume_call(h, 5)}});
  set_row(t, 5, consume(0));
  struct Case {
    int symbol;
    std::vector<std::string> calls;
    Then then;
    std::size_t next;  // when the step goes on
    bool consumes;
  };
  const Case cases[] = {
      {'a', {"f", "g", "h"}, Then::Advance, 5, true},  // two StayCalls, then a ConsumeCall
      {'b', {"f", "g"}, Then::Accept, 0, false},       // a StayCall into the success exit
      {'c', {"g", "g"}, Then::Accept, 0, false},       // a plain Stay is followed too
      {'d', {"g"}, Then::OutOfBounds, 0, false},       // its calls made, then a target past the rows
      {'e', {}, Then::Advance, 5, true},               // a step that consumes is its own chain
      {'z', {}, Then::Reject, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(k.symbol)));
    const FusedStep step = fused(t, 0, k.symbol);
    EXPECT_EQ(names(step), k.calls);
    EXPECT_EQ(step.then, k.then);
    if (goes_on(k.then)) {
      EXPECT_EQ(step.next, k.next);
    }
    EXPECT_EQ(step.consumes, k.consumes);
  }
}

// A chain of more than kMaxFusedCalls StayCalls is cut where its next call would
// be one too many, and goes on, without advancing, from the row it reached: the
// steps taken one after another make every call once, in order.
TEST(Fusion, LongChainsAreCutAtTheMostCalls) {
  const CallLog c;
  constexpr std::size_t kChain = 3 * kMaxFusedCalls + 5;
  std::vector<Handler> handlers;
  std::vector<std::shared_ptr<const CalleeBase>> owners;
  for (std::size_t i = 0; i < kChain; ++i) {
    handlers.push_back(c.handler("h" + std::to_string(i)));
    owners.push_back(handlers.back().handle());
  }
  // Row 0 calls h0 and leads to row 3; row 3 + i calls h(i + 1) and leads on; the
  // last row consumes.
  TransitionTable t = blank_table(3 + kChain, owners);
  set_row(t, 0, stay_call(handlers[0], 3));
  for (std::size_t i = 0; i + 1 < kChain; ++i) set_row(t, 3 + i, stay_call(handlers[i + 1], static_cast<int>(4 + i)));
  set_row(t, 3 + kChain - 1, consume(0));

  const FusedStep first = fused(t, 0, 'x');
  EXPECT_EQ(first.calls.size(), kMaxFusedCalls);
  EXPECT_EQ(first.then, Then::Hold);
  EXPECT_EQ(first.next, 3 + kMaxFusedCalls - 1);  // the row of the call that did not fit
  EXPECT_FALSE(first.consumes);

  std::vector<std::string> made;
  FusedStep step = first;
  std::size_t steps = 1;
  for (;;) {
    for (const std::string& name : names(step)) made.push_back(name);
    if (step.then != Then::Hold) break;
    step = fused(t, step.next, 'x');
    ++steps;
  }
  EXPECT_EQ(step.then, Then::Advance);
  EXPECT_EQ(steps, (kChain + kMaxFusedCalls - 1) / kMaxFusedCalls);
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < kChain; ++i) expected.push_back("h" + std::to_string(i));
  EXPECT_EQ(made, expected);
}

// A cycle of steps that consume nothing is cut once the chain has visited more rows
// than the table holds, or has made the most calls; going on from where it was cut
// goes round the same rows, through the same handlers, as a run would for ever.
TEST(Fusion, CyclesAreCutAndGoRound) {
  const CallLog c;
  const Handler f = c.handler("f");
  const Handler g = c.handler("g");
  TransitionTable t = blank_table(5, {f.handle(), g.handle()});
  set_row(t, 0, stay(2), {{'p', stay(3)}, {'q', stay_call(f, 3)}});
  set_row(t, 3, stay(2), {{'p', stay(4)}, {'q', stay_call(g, 4)}});
  set_row(t, 4, stay(2), {{'p', stay(3)}, {'q', stay_call(f, 3)}});

  const FusedStep plain = fused(t, 0, 'p');
  EXPECT_TRUE(plain.calls.empty());
  EXPECT_EQ(plain.then, Then::Hold);
  EXPECT_TRUE(plain.next == 3 || plain.next == 4) << plain.next;

  std::vector<std::string> made;
  FusedStep step;
  std::size_t from = 0;
  for (int i = 0; i < 4; ++i) {
    step = fused(t, from, 'q');
    ASSERT_EQ(step.then, Then::Hold);
    ASSERT_FALSE(step.calls.empty());
    ASSERT_LE(step.calls.size(), kMaxFusedCalls);
    for (const std::string& name : names(step)) made.push_back(name);
    from = step.next;
  }
  // f at rows 0 and 4, g at row 3: the calls alternate across every cut.
  for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i], i % 2 == 0 ? "f" : "g") << i;
}

// Captures around a part that fails before it consumes open and close every slot
// at one position. Their Marks and Unmarks cancel as the chain is followed, so a
// step is cut only by the calls it still makes: never left with none, which the
// emitter takes for a cycle that calls nothing (a fuzzer's grammar did that: nine
// captures, cut after the sixteenth of their calls).
TEST(Fusion, MarksAndUnmarksThatCancelNeverFillAStep) {
  const CallLog c;
  for (std::size_t depth : {kMaxFusedCalls / 2 + 1, kMaxFusedCalls, 3 * kMaxFusedCalls}) {
    Automaton held = chr('x');
    for (std::size_t i = 0; i < depth; ++i) held = capture(held, c.text_handler("t"));
    const CompactTable table = compile(seq(optional_else(held, c.handler("h")), chr('y')));
    std::vector<std::string> made;
    FusedStep step;
    fuse_step(table, kStartState, table.classes().of('y'), step);
    while (step.then == Then::Hold) {
      EXPECT_FALSE(step.calls.empty()) << depth;
      for (const std::string& name : names(step)) made.push_back(name);
      fuse_step(table, step.next, table.classes().of('y'), step);
    }
    for (const std::string& name : names(step)) made.push_back(name);
    EXPECT_EQ(step.then, Then::Accept) << depth;
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back(), "h") << depth;
    EXPECT_NO_THROW((void)emit_parser(table, CallDirectly<>::types, EmitOptions{})) << depth;
  }
  // Within the cap, all of them cancel in one step.
  Automaton held = chr('x');
  for (std::size_t i = 0; i < kMaxFusedCalls / 2 + 1; ++i) held = capture(held, c.text_handler("t"));
  FusedStep step;
  const CompactTable table = compile(seq(optional_else(held, c.handler("h")), chr('y')));
  fuse_step(table, kStartState, table.classes().of('y'), step);
  EXPECT_EQ(names(step), std::vector<std::string>{"h"});
}

TEST(Fusion, AnEmptyHandlerOnTheChainIsAnError) {
  const CallLog c;
  const Handler f = c.handler("f");
  TransitionTable t = blank_table(4, {f.handle()});
  set_row(t, 0, stay_call(f, 3));
  set_row(t, 3, Step{Move::StayCall, 1, nullptr});
  try {
    fused(t, 0, 'a');
    ADD_FAILURE() << "an empty handler was fused";
  } catch (const MalformedGrammar& e) {
    EXPECT_EQ(e.state(), 3);
    EXPECT_EQ(e.symbol(), 'a');
  }
}

// The compact form fuses class by class exactly as the full form does symbol by
// symbol, over uncollapsed tables of random grammars, where chains are long.
TEST(Fusion, CompactAndFullTablesFuseAlike) {
  RandomAutomata random(31);
  for (int i = 0; i < 100; ++i) {
    const TransitionTable full = tabulate(eliminate_epsilons(random.grammar(4)));
    const CompactTable table = compact(full);
    FusedStep by_symbol;
    FusedStep by_class;
    for (std::size_t row = 0; row < full.rows.size(); ++row)
      for (int symbol = 0; symbol < kRowWidth; ++symbol) {
        fuse_step(full, row, symbol, by_symbol);
        fuse_step(table, row, table.classes().of(symbol), by_class);
        ASSERT_EQ(by_class.calls, by_symbol.calls) << row << " at " << symbol;
        ASSERT_EQ(by_class.then, by_symbol.then) << row << " at " << symbol;
        if (goes_on(by_symbol.then)) {
          ASSERT_EQ(by_class.next, by_symbol.next) << row << " at " << symbol;
        }
        ASSERT_EQ(by_class.consumes, by_symbol.consumes) << row << " at " << symbol;
      }
  }
}

}  // namespace
}  // namespace tabparse::testing
