#pragma once
// Tables and grammars that every form of a run is checked on, with handlers that
// log their calls: the Program (run/program_test.cpp) and generated code
// (emit/generated_test.cpp, whose code the build emits from these same cases) are
// each compared with `run` over the same table.

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/combinators.h"
#include "engine/error.h"
#include "engine/keywords.h"
#include "engine/text/symbol.h"
#include "engine/tables.h"
#include "tests/support/call_log.h"
#include "tests/support/texts.h"

namespace tabparse::testing {

// The cases build tables with the construction passes and count fused calls by
// their own names (engine/construct/, engine/run/).
using namespace tabparse::detail;

// What one run did: its calls, then "success", "failure" or the error it raised.
template <class Runner>
inline Log record(const CallLog& calls, Runner&& runner) {
  calls.log().clear();
  try {
    calls.log().push_back(runner());
  } catch (const IndexOutOfBounds& e) {
    calls.log().push_back(std::string("raised ") + e.what());
  } catch (const Exhausted&) {
    calls.log().push_back("budget exhausted");
  } catch (const HandlerError& e) {
    calls.log().push_back(e.what());
  }
  return std::exchange(calls.log(), {});
}

inline std::string success() { return "success"; }
inline std::string failure() { return "failure"; }

// Grammars whose runs call handlers at every kind of step: on entry, on failure, on
// success, with each consumed character, and in long chains that consume nothing.
struct GrammarCase {
  const char* name;
  std::function<Automaton(const CallLog&)> build;
  std::string_view alphabet;
};

inline Automaton logged_number(const CallLog& c) {
  const Automaton sign = optional_else(chr_with('-', c.char_handler("neg")), c.handler("pos"));
  const Automaton int_digits = many_after(c.handler("int"), range_with('0', '1', c.char_handler("idig")));
  const Automaton frac_digits = many_after(c.handler("frac"), range_with('0', '1', c.char_handler("fdig")));
  return seq(seq(seq(sign, int_digits), chr(',')), frac_digits);
}

inline Automaton logged_numbers(const CallLog& c) {
  return many_after(c.handler("reset"), then_do(seq(many(chr(' ')), logged_number(c)), c.handler("add")));
}

// "t3" for ("t", 3). Appended rather than `prefix + std::to_string(i)`: g++ 12 at -O3
// warns (-Wrestrict) about that concatenation inside the standard library, a false positive.
inline std::string numbered(std::string prefix, int i) {
  prefix += std::to_string(i);
  return prefix;
}

// then_do nested `depth` times: accepting 'a' calls depth handlers in a row.
inline Automaton nested_then_do(const CallLog& c, int depth) {
  Automaton a = chr_with('a', c.char_handler("a"));
  for (int i = 0; i < depth; ++i) a = then_do(a, c.handler(numbered("t", i)));
  return a;
}

// many_after nested `depth` times: entering calls depth handlers before the first read.
inline Automaton nested_many_after(const CallLog& c, int depth) {
  Automaton a = seq(chr('b'), chr_with('a', c.char_handler("a")));
  for (int i = 0; i < depth; ++i) a = many_after(c.handler(numbered("m", i)), seq(chr('a'), a));
  return a;
}

inline const std::vector<GrammarCase>& grammar_cases() {
  static const std::vector<GrammarCase> all = {
      {"numbers", logged_numbers, std::string_view("01,- \0x", 7)},
      {"number", logged_number, std::string_view("0,-\0", 4)},
      {"chr_with", [](const CallLog& c) { return chr_with('a', c.char_handler("f")); }, "ab"},
      {"chr(0), chr(255)", [](const CallLog&) { return seq(chr(0), chr(255)); }, std::string_view("\0\xff" "a", 3)},
      {"range_with(128..255)",
       [](const CallLog& c) { return many1(range_with(128, 255, c.char_handler("hi"))); },
       std::string_view("\x80\xff\x7f\0", 4)},
      {"alt of seqs",
       [](const CallLog& c) {
         return alt(seq(chr_with('a', c.char_handler("g")), chr('b')), seq(chr('a'), chr_with('b', c.char_handler("h"))));
       },
       "abc"},
      {"many1_after, optional_else",
       [](const CallLog& c) {
         return many1_after(c.handler("f"), seq(optional_else(chr('a'), c.handler("e")), chr_with('b', c.char_handler("b"))));
       },
       "ab"},
      // Rows whose staying steps run without the table (Program's stay range): split
      // between two handlers, calling two handlers at each step, and covering every code.
      {"stay ranges split by handler",
       [](const CallLog& c) {
         const Automaton low = range_with('0', '4', c.char_handler("low"));
         return seq(many(alt(low, range_with('5', '9', c.char_handler("high")))), chr(';'));
       },
       "059;"},
      {"stay range of two calls",
       [](const CallLog& c) {
         return seq(many(then_do(range_with('0', '9', c.char_handler("d")), c.handler("t"))), chr(';'));
       },
       "09;"},
      {"stay range of every code",
       [](const CallLog& c) { return many_after(c.handler("m"), range_with(0, 255, c.char_handler("any"))); },
       std::string_view("\0a\xff", 3)},
      // Loops whose codes are not one range: a name's letters, digits and '_', with
      // one handler; a blank of ' ' and '\t'..'\r', calling nothing; and the name
      // again in rows indexed by class.
      {"stay loop over codes apart",
       [](const CallLog& c) {
         const CharHandler w = c.char_handler("w");
         return seq(many(alt({range_with('a', 'b', w), range_with('0', '1', w), chr_with('_', w)})), chr(';'));
       },
       "a0_b;"},
      {"stay loop over codes apart, no calls",
       [](const CallLog& c) {
         return then_do(seq(many1(alt(chr(' '), range('\t', '\r'))), chr(';')), c.handler("end"));
       },
       " \t\r\n;"},
      {"stay loop over codes apart, by class",
       [](const CallLog& c) {
         const CharHandler w = c.char_handler("w");
         const Automaton name = many1(alt({range_with('a', 'b', w), range_with('0', '1', w), chr_with('_', w)}));
         return seq(alt(std::vector<Automaton>(24, seq(chr('x'), chr_with('y', c.char_handler("y"))))),
                    then_do(name, c.handler("n")));
       },
       "xya0_"},
      // Enough rows a run stands in that the Program indexes them by class, not
      // by byte: a word of 1 to 48 x's, each ended by a y.
      {"numbers behind a wide alt",
       [](const CallLog& c) {
         std::vector<Automaton> words;
         for (std::size_t length = 1; length <= 48; ++length)
           words.push_back(seq(literal(std::string(length, 'x')), chr_with('y', c.char_handler("y"))));
         return seq(alt(words), logged_numbers(c));
       },
       std::string_view("01,- \0xy", 9)},
      {"then_do x3", [](const CallLog& c) { return nested_then_do(c, 3); }, "ab"},
      // Chains longer than one Op holds.
      {"then_do x40", [](const CallLog& c) { return nested_then_do(c, 40); }, "ab"},
      {"many_after x40", [](const CallLog& c) { return nested_many_after(c, 40); }, "ab"},
      // The end of the text as a grammar's own step: after a repetition, as a
      // choice, and with handlers on either side of it.
      {"end_of_input",
       [](const CallLog& c) {
         const Automaton end = then_do(end_of_input(), c.handler("end"));
         return seq(many(chr_with('a', c.char_handler("a"))), alt(optional_else(end, c.handler("not")), chr('b')));
       },
       "abc"},
      // Words that share beginnings, one a prefix of another, behind a repetition.
      {"keywords",
       [](const CallLog& c) {
         const Automaton words = keywords({{"ab", c.handler("ab")}, {"abc", c.direct_handler("abc")}, {"b"}, {"ba"}});
         return seq(many(seq(words, chr(' '))), end_of_input());
       },
       "abc "},
      // Parts that, once begun, fail the whole run: in a repetition up to the end
      // of the text, and as alternatives and options whose handlers are then never
      // called, one inside another.
      {"commit records",
       [](const CallLog& c) {
         const Automaton record =
             then_do(seq({chr_with('a', c.char_handler("a")), optional_else(chr('b'), c.handler("e")), chr(';')}),
                     c.handler("t"));
         return seq(many_after(c.handler("m"), commit(record)), alt(end_of_input(), chr('x')));
       },
       "ab;x"},
      {"commit in choices",
       [](const CallLog& c) {
         const Automaton inner = commit(seq(chr('b'), many1(chr_with('a', c.char_handler("i")))));
         const Automaton choice = alt({commit(seq(chr_with('a', c.char_handler("a")), alt(inner, chr('c')))),
                                       then_do(commit(seq(chr('b'), chr('c'))), c.handler("t")), chr('c')});
         return seq(many(choice), optional_else(end_of_input(), c.handler("e")));
       },
       "abc"},
  };
  return all;
}

// Hand-made tables: what no grammar builds, but a run must still treat exactly.
inline Step consume(int target) { return {Move::Consume, target, nullptr}; }
inline Step stay(int target) { return {Move::Stay, target, nullptr}; }
inline Step consume_call(const CharHandler& f, int target) { return {Move::ConsumeCall, target, f.callee()}; }
inline Step stay_call(const Handler& f, int target) { return {Move::StayCall, target, f.callee()}; }

// A table of `n` rows, every entry kUndefinedStep, keeping the given handlers alive.
inline TransitionTable blank_table(std::size_t n, std::vector<std::shared_ptr<const CalleeBase>> callees) {
  TransitionTable table;
  table.rows.resize(n);
  for (Row& row : table.rows) row.fill(kUndefinedStep);
  table.callees = std::move(callees);
  return table;
}

inline void set_row(TransitionTable& table, std::size_t row, Step fallback, std::vector<std::pair<int, Step>> entries = {}) {
  table.rows[row].fill(fallback);
  for (const auto& [symbol, step] : entries) table.rows[row][static_cast<std::size_t>(symbol)] = step;
}

struct HandMade {
  const char* name;
  std::function<TransitionTable(const CallLog&)> build;
};

inline const std::vector<HandMade>& hand_made_cases() {
  static const std::vector<HandMade> all = {
      // Consumes, then enters a state that is not a row: raises after the call.
      {"consume past the last row",
       [](const CallLog& c) {
         const CharHandler f = c.char_handler("f");
         TransitionTable t = blank_table(4, {f.handle()});
         set_row(t, 0, stay(2), {{'a', consume_call(f, 3)}, {'b', consume(7)}});
         set_row(t, 3, stay(1), {{'a', consume_call(f, 9)}});
         return t;
       }},
      {"negative targets",
       [](const CallLog& c) {
         const Handler g = c.handler("g");
         TransitionTable t = blank_table(3, {g.handle()});
         set_row(t, 0, stay_call(g, -1), {{'a', consume(-5)}, {'b', stay(-1)}});
         return t;
       }},
      // Column 256 consuming: the handler receives 256 and later reads stay at 256.
      {"consuming at the end",
       [](const CallLog& c) {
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
       [](const CallLog& c) {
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
       [](const CallLog& c) {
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
       [](const CallLog& c) {
         const CharHandler f = c.char_handler("f");
         TransitionTable t = blank_table(3, {f.handle()});
         set_row(t, 0, stay(1), {{'a', consume_call(f, 0)}, {'b', consume(2)}});
         set_row(t, 1, consume(0));
         return t;
       }},
      {"NUL and high bytes",
       [](const CallLog& c) {
         const CharHandler f = c.char_handler("f");
         TransitionTable t = blank_table(4, {f.handle()});
         set_row(t, 0, stay(2), {{0, consume_call(f, 3)}, {255, consume_call(f, 0)}});
         set_row(t, 3, stay(2), {{0, consume(1)}, {kEndOfInput, stay(1)}});
         return t;
       }},
      {"one row", [](const CallLog&) {
         TransitionTable t = blank_table(1, {});
         set_row(t, 0, stay(2), {{'a', consume(1)}, {'b', consume(0)}});
         return t;
       }},
  };
  return all;
}

inline void PrintTo(const GrammarCase& c, std::ostream* out) { *out << c.name; }
inline void PrintTo(const HandMade& c, std::ostream* out) { *out << c.name; }

}  // namespace tabparse::testing
