// Program against the reference runner: for every table here and every short text
// on a small alphabet, a run over the Program and `run` over the same table make
// the same handler calls with the same arguments in the same order, end in the
// same continuation, or raise the same error after the same calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/number_grammar.h"
#include "engine/combinators.h"
#include "engine/compile.h"
#include "engine/program.h"
#include "engine/runner.h"
#include "engine/symbol.h"
#include "tests/support/instrument.h"
#include "tests/support/reference_sum.h"
#include "tools/numbers_gen.h"

namespace tabparse {
namespace {

// Handler calls in order, each as name or name(symbol), then how the run ended.
using Log = std::vector<std::string>;

// Stops a run that would otherwise go round a cycle for ever.
struct Exhausted : std::runtime_error {
  Exhausted() : std::runtime_error("call budget exhausted") {}
};

// What every handler of Calls does: logs its name, with the code when it gets one.
// As a type of its own, a run can be told to call it directly (CallDirectly<Logged>);
// Calls' plain handlers wrap it in a lambda, a type that no run calls directly.
struct Logged {
  std::shared_ptr<Log> log;
  std::string name;
  std::size_t budget;
  void operator()() const { append(name); }
  void operator()(int code) const { append(name + "(" + show_symbol(code) + ")"); }
  void append(std::string entry) const {
    log->push_back(std::move(entry));
    if (log->size() > budget) throw Exhausted();
  }
};

class Calls {
 public:
  Handler direct_handler(const std::string& name) const { return Handler(Logged{log_, name, kBudget}, name); }
  CharHandler direct_char_handler(const std::string& name) const {
    return CharHandler(Logged{log_, name, kBudget}, name);
  }
  Handler handler(const std::string& name) const {
    return Handler([logged = Logged{log_, name, kBudget}] { logged(); }, name);
  }
  CharHandler char_handler(const std::string& name) const {
    return CharHandler([logged = Logged{log_, name, kBudget}](int code) { logged(code); }, name);
  }
  Log& log() const { return *log_; }
  Logged logged(const std::string& name) const { return Logged{log_, name, kBudget}; }

 private:
  static constexpr std::size_t kBudget = 2000;
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
};

// What one run did: its calls, then "success", "failure" or the error it raised.
template <class Runner>
Log record(const Calls& calls, Runner&& runner) {
  calls.log().clear();
  try {
    calls.log().push_back(runner());
  } catch (const IndexOutOfBounds& e) {
    calls.log().push_back(std::string("raised ") + e.what());
  } catch (const Exhausted&) {
    calls.log().push_back("budget exhausted");
  }
  return std::exchange(calls.log(), {});
}

std::string success() { return "success"; }
std::string failure() { return "failure"; }

// Every text of length 0..max_length over `alphabet`, each followed in its buffer by
// a byte that would change the outcome if a run read past the end.
std::vector<std::string> texts_over(std::string_view alphabet, std::size_t max_length) {
  std::vector<std::string> texts{""};
  for (std::size_t from = 0, length = 1; length <= max_length; ++length) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i)
      for (char c : alphabet) texts.push_back(texts[i] + c);
    from = to;
  }
  return texts;
}

// Over a compact table, as a Parser builds it: the Program from the compact form,
// `run` over its full form.
template <class... Direct>
void expect_same_runs(const CompactTable& compact_table, const Calls& calls, std::string_view alphabet,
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

template <class... Direct>
void expect_same_runs(const TransitionTable& table, const Calls& calls, std::string_view alphabet,
                      std::size_t max_length = 4, CallDirectly<Direct...> direct = {}) {
  const Program program(table, CallDirectly<Direct...>::types);
  for (const std::string& text : texts_over(alphabet, max_length)) {
    std::string buffer = text + alphabet.front();
    const std::string_view view(buffer.data(), text.size());
    const Log expected = record(calls, [&] { return run(success, failure, table, view); });
    const Log actual = record(calls, [&] { return program.run(success, failure, view, direct); });
    ASSERT_EQ(actual, expected) << "text of " << text.size() << " bytes: '" << text << "'";
  }
}

// Grammars whose runs call handlers at every kind of step: on entry, on failure, on
// success, with each consumed character, and in long chains that consume nothing.
struct GrammarCase {
  const char* name;
  std::function<Automaton(const Calls&)> build;
  std::string_view alphabet;
};

Automaton logged_number(const Calls& c) {
  const Automaton sign = optional_else(chr_with('-', c.char_handler("neg")), c.handler("pos"));
  const Automaton int_digits = many_after(c.handler("int"), range_with('0', '1', c.char_handler("idig")));
  const Automaton frac_digits = many_after(c.handler("frac"), range_with('0', '1', c.char_handler("fdig")));
  return seq(seq(seq(sign, int_digits), chr(',')), frac_digits);
}

Automaton logged_numbers(const Calls& c) {
  return many_after(c.handler("reset"), then_do(seq(many(chr(' ')), logged_number(c)), c.handler("add")));
}

// then_do nested `depth` times: accepting 'a' calls depth handlers in a row.
Automaton nested_then_do(const Calls& c, int depth) {
  Automaton a = chr_with('a', c.char_handler("a"));
  for (int i = 0; i < depth; ++i) a = then_do(a, c.handler("t" + std::to_string(i)));
  return a;
}

// many_after nested `depth` times: entering calls depth handlers before the first read.
Automaton nested_many_after(const Calls& c, int depth) {
  Automaton a = seq(chr('b'), chr_with('a', c.char_handler("a")));
  for (int i = 0; i < depth; ++i) a = many_after(c.handler("m" + std::to_string(i)), seq(chr('a'), a));
  return a;
}

const std::vector<GrammarCase>& grammar_cases() {
  static const std::vector<GrammarCase> all = {
      {"numbers", logged_numbers, std::string_view("01,- \0x", 7)},
      {"number", logged_number, std::string_view("0,-\0", 4)},
      {"chr_with", [](const Calls& c) { return chr_with('a', c.char_handler("f")); }, "ab"},
      {"chr(0), chr(255)", [](const Calls&) { return seq(chr(0), chr(255)); }, std::string_view("\0\xff" "a", 3)},
      {"range_with(128..255)",
       [](const Calls& c) { return many1(range_with(128, 255, c.char_handler("hi"))); },
       std::string_view("\x80\xff\x7f\0", 4)},
      {"alt of seqs",
       [](const Calls& c) {
         return alt(seq(chr_with('a', c.char_handler("g")), chr('b')), seq(chr('a'), chr_with('b', c.char_handler("h"))));
       },
       "abc"},
      {"many1_after, optional_else",
       [](const Calls& c) {
         return many1_after(c.handler("f"), seq(optional_else(chr('a'), c.handler("e")), chr_with('b', c.char_handler("b"))));
       },
       "ab"},
      // Rows whose staying steps run without the table (Program's stay range): split
      // between two handlers, calling two handlers at each step, and covering every code.
      {"stay ranges split by handler",
       [](const Calls& c) {
         const Automaton low = range_with('0', '4', c.char_handler("low"));
         return seq(many(alt(low, range_with('5', '9', c.char_handler("high")))), chr(';'));
       },
       "059;"},
      {"stay range of two calls",
       [](const Calls& c) {
         return seq(many(then_do(range_with('0', '9', c.char_handler("d")), c.handler("t"))), chr(';'));
       },
       "09;"},
      {"stay range of every code",
       [](const Calls& c) { return many_after(c.handler("m"), range_with(0, 255, c.char_handler("any"))); },
       std::string_view("\0a\xff", 3)},
      // Enough rows that the Program indexes them by class, not by byte.
      {"numbers behind a wide alt",
       [](const Calls& c) {
         return seq(alt(std::vector<Automaton>(24, seq(chr('x'), chr_with('y', c.char_handler("y"))))),
                    logged_numbers(c));
       },
       std::string_view("01,- \0xy", 9)},
      {"then_do x3", [](const Calls& c) { return nested_then_do(c, 3); }, "ab"},
      // Chains longer than one Op holds.
      {"then_do x40", [](const Calls& c) { return nested_then_do(c, 40); }, "ab"},
      {"many_after x40", [](const Calls& c) { return nested_many_after(c, 40); }, "ab"},
  };
  return all;
}

void PrintTo(const GrammarCase& c, std::ostream* out) { *out << c.name; }

class ProgramMatchesRun : public ::testing::TestWithParam<GrammarCase> {};

TEST(Program, LargeTablesAreIndexedByClass) {
  const Calls calls;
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
  const Calls calls;
  expect_same_runs(compile(GetParam().build(calls)), calls, GetParam().alphabet);
}

// Every consuming step calls a handler here, so ConsumeCall Ops carry the runs.
TEST_P(ProgramMatchesRun, OnInstrumentedTable) {
  const Calls calls;
  const testing::Instrumented counted = testing::instrument(GetParam().build(calls));
  expect_same_runs(compile(counted.automaton), calls, GetParam().alphabet);
}

// Without collapse the table holds plain Stays to inner rows, which fusion follows.
TEST_P(ProgramMatchesRun, OnUncollapsedTable) {
  const Calls calls;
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

// Hand-made tables: what no grammar builds, but a run must still treat exactly.
Step consume(int target) { return {Move::Consume, target, nullptr}; }
Step stay(int target) { return {Move::Stay, target, nullptr}; }
Step consume_call(const CharHandler& f, int target) { return {Move::ConsumeCall, target, f.callee()}; }
Step stay_call(const Handler& f, int target) { return {Move::StayCall, target, f.callee()}; }

// A table of `n` rows, every entry kUndefinedStep, keeping the given handlers alive.
TransitionTable blank_table(std::size_t n, std::vector<std::shared_ptr<const CalleeBase>> callees) {
  TransitionTable table;
  table.rows.resize(n);
  for (Row& row : table.rows) row.fill(kUndefinedStep);
  table.callees = std::move(callees);
  return table;
}

void set_row(TransitionTable& table, std::size_t row, Step fallback, std::vector<std::pair<int, Step>> entries = {}) {
  table.rows[row].fill(fallback);
  for (const auto& [symbol, step] : entries) table.rows[row][static_cast<std::size_t>(symbol)] = step;
}

struct HandMade {
  const char* name;
  std::function<TransitionTable(const Calls&)> build;
};

const std::vector<HandMade>& hand_made_cases() {
  static const std::vector<HandMade> all = {
      // Consumes, then enters a state that is not a row: raises after the call.
      {"consume past the last row",
       [](const Calls& c) {
         const CharHandler f = c.char_handler("f");
         TransitionTable t = blank_table(4, {f.handle()});
         set_row(t, 0, stay(2), {{'a', consume_call(f, 3)}, {'b', consume(7)}});
         set_row(t, 3, stay(1), {{'a', consume_call(f, 9)}});
         return t;
       }},
      {"negative targets",
       [](const Calls& c) {
         const Handler g = c.handler("g");
         TransitionTable t = blank_table(3, {g.handle()});
         set_row(t, 0, stay_call(g, -1), {{'a', consume(-5)}, {'b', stay(-1)}});
         return t;
       }},
      // Column 256 consuming: the handler receives 256 and later reads stay at 256.
      {"consuming at the end",
       [](const Calls& c) {
         const CharHandler f = c.char_handler("f");
         const Handler g = c.handler("g");
         TransitionTable t = blank_table(5, {f.handle(), g.handle()});
         set_row(t, 0, consume(3), {{kEndOfInput, consume_call(f, 3)}});
         set_row(t, 3, stay(2), {{kEndOfInput, consume_call(f, 4)}});
         set_row(t, 4, stay_call(g, 1), {{kEndOfInput, stay_call(g, 3)}, {'a', consume_call(f, 0)}});
         return t;
       }},
      // A cycle of StayCalls that a run reaches: the budget ends both runs alike.
      {"reachable StayCall cycle",
       [](const Calls& c) {
         const Handler g = c.handler("g");
         const Handler h = c.handler("h");
         TransitionTable t = blank_table(5, {g.handle(), h.handle()});
         set_row(t, 0, stay(2), {{'a', consume(3)}, {'b', stay_call(g, 3)}});
         set_row(t, 3, stay_call(g, 4), {{'a', consume(1)}});
         set_row(t, 4, stay_call(h, 3), {{'b', consume(3)}});
         return t;
       }},
      // A cycle no run reaches: building the program must still end.
      {"unreachable cycles",
       [](const Calls& c) {
         const Handler g = c.handler("g");
         TransitionTable t = blank_table(6, {g.handle()});
         set_row(t, 0, stay(2), {{'a', consume(1)}});
         set_row(t, 3, stay_call(g, 4));
         set_row(t, 4, stay(3));
         set_row(t, 5, stay(5));
         return t;
       }},
      // Rows 1 and 2 hold anything; state 0 restarts without rewinding.
      {"exits and restarts",
       [](const Calls& c) {
         const CharHandler f = c.char_handler("f");
         TransitionTable t = blank_table(3, {f.handle()});
         set_row(t, 0, stay(1), {{'a', consume_call(f, 0)}, {'b', consume(2)}});
         set_row(t, 1, consume(0));
         return t;
       }},
      {"NUL and high bytes",
       [](const Calls& c) {
         const CharHandler f = c.char_handler("f");
         TransitionTable t = blank_table(4, {f.handle()});
         set_row(t, 0, stay(2), {{0, consume_call(f, 3)}, {255, consume_call(f, 0)}});
         set_row(t, 3, stay(2), {{0, consume(1)}, {kEndOfInput, stay(1)}});
         return t;
       }},
      {"one row", [](const Calls&) {
         TransitionTable t = blank_table(1, {});
         set_row(t, 0, stay(2), {{'a', consume(1)}, {'b', consume(0)}});
         return t;
       }},
  };
  return all;
}

void PrintTo(const HandMade& c, std::ostream* out) { *out << c.name; }

class ProgramMatchesRunOnHandMade : public ::testing::TestWithParam<HandMade> {};

TEST_P(ProgramMatchesRunOnHandMade, ExhaustivelyToLengthFour) {
  const Calls calls;
  expect_same_runs(GetParam().build(calls), calls, std::string_view("ab\0\xff", 4));
}

INSTANTIATE_TEST_SUITE_P(Tables, ProgramMatchesRunOnHandMade, ::testing::ValuesIn(hand_made_cases()),
                         case_name<HandMade>);

// Handlers called directly make the same calls as through their thunks, mixed
// with handlers of other types in one step, in chains longer than one step holds,
// and when a handler throws.
TEST(Program, DirectCallsMatchRun) {
  const Calls c;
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
  const Calls calls;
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
  const Calls calls;
  const TransitionTable table = expand(compile(nested_then_do(calls, 200)));
  const Program program(table);
  EXPECT_LE(program.fused_calls(), table.rows.size() * Program::kMaxFusedCalls);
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
  const Calls c;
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

// The benchmark's own grammar and handlers: the same total, bit for bit, as the
// reference runner and the engine-free reference sum.
TEST(Program, NumbersTotalsAreBitExact) {
  const auto parser = make_parser([] { return numbers_bench::total; }, [] { return -1.0; }, numbers_bench::numbers());
  const auto direct = make_parser([] { return numbers_bench::total; }, [] { return -1.0; }, numbers_bench::numbers(),
                                  numbers_bench::kDirect);
  for (const numbers_gen::Shape shape :
       {numbers_gen::Shape::Mixed, numbers_gen::Shape::DigitHeavy, numbers_gen::Shape::Short}) {
    const numbers_gen::Line line = numbers_gen::generate({.seed = 7, .size = 20'000, .shape = shape});
    EXPECT_EQ(std::bit_cast<std::uint64_t>(direct(line.text)), std::bit_cast<std::uint64_t>(line.total));
    const double fast = parser(line.text);
    const double slow = run([] { return numbers_bench::total; }, [] { return -1.0; }, parser.table(), line.text);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(slow));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(testing::reference_sum(line.text)));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(line.total));
  }
}

}  // namespace
}  // namespace tabparse
