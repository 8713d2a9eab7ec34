// Program against the reference runner: for every table here and every short text
// on a small alphabet, a run over the Program, a run fed the text in pieces, cut
// in every way, and `run` over the same table make the same handler calls with the
// same arguments in the same order, end in the same continuation, or raise the
// same error after the same calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/combinators.h"
#include "engine/construct/eliminate.h"
#include "engine/construct/tabulate.h"
#include "engine/diagnose.h"
#include "engine/parser.h"
#include "engine/run/fusion.h"
#include "engine/run/program.h"
#include "engine/runner.h"
#include "engine/text/symbol.h"
#include "tests/engine/run_cases.h"
#include "tests/engine/splits.h"
#include "tests/support/instrument.h"

namespace tabparse {
namespace {

using namespace tabparse::testing;
using namespace tabparse::detail;  // the Program and the passes, by their own names

// Over a compact table, as a Parser builds it: the Program from the compact form,
// `run` over its full form.
template <class... Direct>
void expect_same_runs(const CompactTable& compact_table, const CallLog& calls, std::string_view alphabet,
                      std::size_t max_length = 4, CallDirectly<Direct...> direct = {}) {
  const Program program(compact_table, CallDirectly<Direct...>::types);
  const TransitionTable table = expand(compact_table);
  for (const std::string& text : texts_over(alphabet, max_length)) {
    std::string buffer = text + alphabet.front();
    const std::string_view view(buffer.data(), text.size());
    const Log expected = record(calls, [&] { return run(success, failure, table, view); });
    const Log actual = record(calls, [&] { return program.run(success, failure, view, direct); });
    ASSERT_EQ(actual, expected) << "text of " << text.size() << " bytes: '" << text << "'";
  }
}

// The Program's run, and a Parser's run fed every split of the text in pieces
// (tests/engine/splits.h), against `run`. Every split of one text ends alike: in
// the same piece's position, or at finish.
template <class... Direct>
void expect_same_runs(const TransitionTable& table, const CallLog& calls, std::string_view alphabet,
                      std::size_t max_length = 4, CallDirectly<Direct...> direct = {}) {
  const Program program(table, CallDirectly<Direct...>::types);
  const Parser<std::string (*)(), std::string (*)(), Direct...> parser(success, failure, table);
  for (const std::string& text : texts_over(alphabet, max_length)) {
    std::string buffer = text + alphabet.front();
    const std::string_view view(buffer.data(), text.size());
    const Log expected = record(calls, [&] { return run(success, failure, table, view); });
    const Log actual = record(calls, [&] { return program.run(success, failure, view, direct); });
    ASSERT_EQ(actual, expected) << "text of " << text.size() << " bytes: '" << text << "'";
    std::optional<testing::PieceEnd> whole;
    for (const testing::Pieces& pieces : testing::splits_of(view)) {
      testing::PieceEnd end;
      const Log in_pieces = record(calls, [&] { return testing::run_in_pieces(parser, pieces, end); });
      ASSERT_EQ(in_pieces, expected) << "text '" << text << "' in " << pieces.size() << " pieces";
      if (!whole) whole = end;
      ASSERT_EQ(end.in_a_piece, whole->in_a_piece) << "text '" << text << "' in " << pieces.size() << " pieces";
      ASSERT_EQ(end.consumed, whole->consumed) << "text '" << text << "' in " << pieces.size() << " pieces";
    }
  }
}

class ProgramMatchesRun : public ::testing::TestWithParam<GrammarCase> {};

TEST(Program, LargeTablesAreIndexedByClass) {
  const CallLog calls;
  const auto& cases = grammar_cases();
  const auto wide = std::find_if(cases.begin(), cases.end(), [](const GrammarCase& c) {
    return std::string_view(c.name) == "numbers behind a wide alt";
  });
  ASSERT_NE(wide, cases.end());
  const Program program(compile(wide->build(calls)));
  EXPECT_LT(program.width(), static_cast<std::size_t>(kRowWidth));
  EXPECT_EQ(Program(compile(logged_numbers(calls))).width(), static_cast<std::size_t>(kRowWidth));
}

TEST_P(ProgramMatchesRun, OnCompiledTable) {
  const CallLog calls;
  expect_same_runs(compile(GetParam().build(calls)), calls, GetParam().alphabet);
}

// Every consuming step calls a handler here, so ConsumeCall Ops carry the runs.
TEST_P(ProgramMatchesRun, OnInstrumentedTable) {
  const CallLog calls;
  const testing::Instrumented counted = testing::instrument(GetParam().build(calls));
  expect_same_runs(compile(counted.automaton), calls, GetParam().alphabet);
}

// Without collapse the table holds plain Stays to inner rows, which fusion follows.
TEST_P(ProgramMatchesRun, OnUncollapsedTable) {
  const CallLog calls;
  expect_same_runs(tabulate(eliminate_epsilons(GetParam().build(calls))), calls, GetParam().alphabet);
}

// A test name from a case's name: letters and digits kept, the rest as '_'.
template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& param) {
  std::string name;
  for (char c : std::string_view(param.param.name))
    name += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Grammars, ProgramMatchesRun, ::testing::ValuesIn(grammar_cases()), case_name<GrammarCase>);


class ProgramMatchesRunOnHandMade : public ::testing::TestWithParam<HandMade> {};

TEST_P(ProgramMatchesRunOnHandMade, ExhaustivelyToLengthFour) {
  const CallLog calls;
  expect_same_runs(GetParam().build(calls), calls, std::string_view("ab\0\xff", 4));
}

INSTANTIATE_TEST_SUITE_P(Tables, ProgramMatchesRunOnHandMade, ::testing::ValuesIn(hand_made_cases()),
                         case_name<HandMade>);

// Handlers called directly make the same calls as through their thunks, mixed
// with handlers of other types in one step, in chains longer than one step holds,
// and when a handler throws.
TEST(Program, DirectCallsMatchRun) {
  const CallLog c;
  const CallDirectly<Logged> direct;
  const Automaton sign = optional_else(chr_with('-', c.direct_char_handler("neg")), c.handler("pos"));
  const Automaton digits = many_after(c.direct_handler("int"), range_with('0', '1', c.direct_char_handler("dig")));
  const Automaton number = then_do(seq(seq(sign, digits), chr(',')), c.handler("add"));
  expect_same_runs(compile(many_after(c.direct_handler("reset"), number)), c, std::string_view("01,-\0", 5), 5,
                   direct);

  // A stay range whose lone call is a Handler, not a CharHandler.
  expect_same_runs(compile(seq(many(then_do(chr('a'), c.direct_handler("h"))), chr('b'))), c, "ab", 5, direct);

  Automaton chain = chr_with('a', c.direct_char_handler("a"));
  for (int i = 0; i < 40; ++i) chain = then_do(chain, i % 3 == 0 ? c.handler("t") : c.direct_handler("d"));
  expect_same_runs(compile(chain), c, "ab", 4, direct);

  // A program built for other types, or for none, calls every handler through its
  // thunk when a run names Logged, and one built for Logged does when a run names
  // none: the numbers it gave its calls are not trusted.
  const TransitionTable table = expand(compile(many_after(c.direct_handler("reset"), number)));
  for (const Program& program : {Program(table), Program(table, CallDirectly<int (*)(int)>::types),
                                 Program(table, CallDirectly<Logged>::types)}) {
    for (const std::string text : {"-01,1,", "1,0-,1"}) {
      const Log expected = record(c, [&] { return run(success, failure, table, text); });
      EXPECT_EQ(record(c, [&] { return program.run(success, failure, text, direct); }), expected);
      EXPECT_EQ(record(c, [&] { return program.run(success, failure, text); }), expected);
    }
  }

  // A cycle of StayCalls, directly called: the budget's exception ends both runs alike.
  const Handler g = c.direct_handler("g");
  TransitionTable cycle = blank_table(4, {g.handle()});
  set_row(cycle, 0, stay(2), {{'a', stay_call(g, 3)}});
  set_row(cycle, 3, stay_call(g, 0));
  expect_same_runs(cycle, c, "ab", 4, direct);
}

// Only the rows a run can stand in are laid out: a row that only a fused chain
// passes through is gone, and an exit. Every place still names its table row, so
// that a run in pieces, stopped after any prefix, stands where the table's own
// run would go on from: diagnosing the rest from there matches diagnosing the whole.
TEST(Program, LaysOutOnlyTheRowsARunStandsIn) {
  const CallLog c;
  struct Case {
    const char* name;
    Automaton grammar;
  };
  const std::vector<Case> cases = {
      {"handlers between symbols", seq(many(then_do(chr_with('a', c.char_handler("a")), c.handler("h"))),
                                       alt(chr('b'), chr_with('c', c.char_handler("c"))))},
      {"handler chains cut short", seq(nested_then_do(c, 40), many1(chr('b')))},
      {"capture", capture(seq(capture(many1(chr('a')), c.text_handler("as")), chr(';')), c.text_handler("item"))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const CompactTable table = compile(k.grammar);
    const Program program(table);
    EXPECT_LT(program.rows(), table.rows());
    const Program::Listing listing = program.listing();
    std::vector<std::size_t> states;
    for (const Program::Listing::Row& row : listing.rows) states.push_back(row.state);
    ASSERT_NE(listing.start, Program::Listing::kNoRow);
    EXPECT_EQ(listing.rows[listing.start].state, 0u);
    std::sort(states.begin(), states.end());
    EXPECT_EQ(std::adjacent_find(states.begin(), states.end()), states.end()) << "a row laid out twice";
    for (const std::size_t state : states) {
      EXPECT_LT(state, table.rows());
      EXPECT_FALSE(is_exit(static_cast<int>(state)));
    }
    for (const std::string& text : texts_over("abc;", 4)) {
      DiagnosisRun whole(table);
      const std::optional<Diagnosis> ended = whole.feed(text);
      const std::string expected = (ended ? *ended : whole.finish()).message();
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const std::string_view prefix = std::string_view(text).substr(0, cut);
        c.log().clear();
        OpenCaptures open(program.capture_slots());
        const Fed<Program::Cursor> fed = program.feed(program.start(), prefix, &open);
        if (fed.then != Then::Advance) break;
        const std::size_t row = program.table_row(fed.cursor);
        ASSERT_TRUE(std::binary_search(states.begin(), states.end(), row)) << "stands in row " << row;
        DiagnosisRun rest(table, row, Place{}.after(prefix));
        const std::optional<Diagnosis> rest_ended = rest.feed(text.substr(cut));
        EXPECT_EQ((rest_ended ? *rest_ended : rest.finish()).message(), expected)
            << "'" << text << "' cut at " << cut << ", row " << row;
      }
    }
  }
}

// The layout by byte counts only the rows laid out: a table past its limit by the
// rows that chains pass through still gets it.
TEST(Program, DeadRowsDoNotCostTheLayoutByByte) {
  const CallLog c;
  std::vector<Automaton> steps;
  for (int i = 0; i < 30; ++i) steps.push_back(then_do(chr('a'), c.handler("h")));
  const CompactTable table = compile(seq(steps));
  const Program program(table);
  EXPECT_GT(table.rows(), 42u);  // past the rows that the layout by byte takes
  EXPECT_EQ(program.width(), static_cast<std::size_t>(kRowWidth)) << program.rows() << " rows laid out";
  const Log log = record(c, [&] { return program.run(success, failure, std::string(30, 'a')); });
  EXPECT_EQ(std::count(log.begin(), log.end(), "h"), 30);
}

TEST(Program, EmptyTableRaisesOnEveryRun) {
  const Program program(TransitionTable{});
  EXPECT_THROW(program.run(success, failure, ""), IndexOutOfBounds);
  EXPECT_THROW(program.run(success, failure, "a"), IndexOutOfBounds);
}

// An empty handler would be called through a null pointer: refused when the
// parser is built, with the state and symbol of the step that carries it.
TEST(Program, RejectsAStepWithAnEmptyHandler) {
  TransitionTable t = blank_table(3, {});
  set_row(t, 0, stay(2), {{'a', {Move::StayCall, 1, nullptr}}});
  EXPECT_THROW(Program{t}, MalformedGrammar);
  try {
    make_parser(success, failure, seq(chr('x'), chr_with('a', CharHandler())));
    ADD_FAILURE() << "an empty CharHandler was accepted";
  } catch (const MalformedGrammar& e) {
    EXPECT_EQ(e.symbol(), 'a');
    EXPECT_NE(std::string(e.what()).find("empty handler"), std::string::npos) << e.what();
  }
  EXPECT_THROW(make_parser(success, failure, many_after(Handler(), chr('a'))), MalformedGrammar);
}

// A copy runs on its own after the original is gone: offsets, not pointers.
TEST(Program, CopyOutlivesTheOriginal) {
  const CallLog calls;
  auto original = std::make_unique<Program>(compile(logged_numbers(calls)));
  const Program copy = *original;
  original.reset();
  const Log log = record(calls, [&] { return copy.run(success, failure, "-1,0 1,"); });
  EXPECT_EQ(log, (Log{"reset", "neg('-')", "int", "idig('1')", "frac", "fdig('0')", "add", "pos", "int", "idig('1')",
                      "frac", "add", "pos", "int", "success"}));
}

// Fusion is bounded: a long chain of handlers is split, so the program stays
// linear in the table, and the calls still come in order.
TEST(Program, LongChainsAreSplit) {
  const CallLog calls;
  const TransitionTable table = expand(compile(nested_then_do(calls, 200)));
  const Program program(table);
  EXPECT_LE(program.fused_calls(), table.rows.size() * kMaxFusedCalls);
  const Log log = record(calls, [&] { return program.run(success, failure, "a"); });
  ASSERT_EQ(log.size(), 202u);
  EXPECT_EQ(log[1], "t0");
  EXPECT_EQ(log[200], "t199");
}

// As many types as a run calls directly, each stored both as a Handler and as a
// CharHandler: every call number, up to the highest, reaches its own handler,
// whether it is the last call of its step or not.
// Each logs its type's number besides its name, so that a call made as another type
// of the same layout shows, and returns it, a result that the run drops.
template <int I>
struct Numbered {
  Logged logged;
  int operator()() const {
    logged.append(logged.name + " as " + std::to_string(I));
    return I;
  }
  int operator()(int code) const {
    logged.append(logged.name + "(" + show_symbol(code) + ") as " + std::to_string(I));
    return I;
  }
};

template <int... I>
void expect_each_direct_type_called_as_itself(std::integer_sequence<int, I...> /*types*/) {
  static_assert(sizeof...(I) == kMaxDirectTypes);
  const CallLog c;
  auto item = [&c](auto type) {
    constexpr int i = decltype(type)::value;
    const std::string name(1, static_cast<char>('a' + i));
    return then_do(chr_with(name[0], CharHandler(Numbered<i>{c.logged(name)})),
                   Handler(Numbered<i>{c.logged("/" + name)}));
  };
  Automaton items = item(std::integral_constant<int, 0>{});
  ((items = I == 0 ? items : alt(items, item(std::integral_constant<int, I>{}))), ...);
  const TransitionTable table = expand(compile(seq(many(items), chr('.'))));
  expect_same_runs(table, c, "abcdefghijklmno.", 2, CallDirectly<Numbered<I>...>{});
  expect_same_runs(table, c, "onmlkjihgfedcba.", 2, CallDirectly<Numbered<I>...>{});
}

TEST(Program, EveryDirectTypeIsCalledAsItself) {
  expect_each_direct_type_called_as_itself(std::make_integer_sequence<int, static_cast<int>(kMaxDirectTypes)>{});
}

}  // namespace
}  // namespace tabparse
