// The emitter's output and the check that binds it: deterministic text, rows that
// no run reaches left out, tests ordered by a profile, names checked, endless runs
// refused, and generated code refused by a Parser of any other table.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "engine/compile.h"
#include "engine/emit.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "generated/named_cases.h"

namespace tabparse {
namespace {

using namespace tabparse::testing;
using LoggedParser = Parser<std::string (*)(), std::string (*)(), Logged, KeywordCall<Logged>>;

std::string emit(const TransitionTable& table, EmitOptions options = {}) {
  return emit_parser(table, GeneratedDirect::types, options);
}

TEST(Emit, SameTableSameBytes) {
  const CallLog a;
  const CallLog b;  // other handlers of the same names and types
  const TransitionTable first = expand(compile(logged_numbers(a)));
  const TransitionTable second = expand(compile(logged_numbers(b)));
  EmitOptions options;
  options.profile = "-01,1 0,0";
  EXPECT_EQ(emit(first, options), emit(second, options));
  EXPECT_NE(emit(first, options), emit(first));  // the profile reorders the tests
}

TEST(Emit, LeavesOutRowsNoRunReaches) {
  const CallLog c;
  const CharHandler f = c.char_handler("f");
  TransitionTable t = blank_table(6, {f.handle()});
  set_row(t, 0, stay(2), {{'a', consume_call(f, 3)}});
  set_row(t, 3, stay(1), {{'b', consume(0)}});
  set_row(t, 4, consume(5));  // reached from nowhere
  set_row(t, 5, consume(4));
  const std::string code = emit(t);
  EXPECT_NE(code.find("// state 3\n"), std::string::npos) << code;
  EXPECT_EQ(code.find("state 4"), std::string::npos) << code;
  EXPECT_EQ(code.find("state 5"), std::string::npos) << code;
}

// A row tests the group that the profile's run takes most often first; without a
// profile, the groups of fewer ranges come first and the widest one is `else`.
TEST(Emit, ProfileOrdersTheTests) {
  TransitionTable t = blank_table(3, {});
  set_row(t, 0, stay(2), {{'a', consume(0)}, {'b', consume(1)}, {'x', consume(1)}});
  auto before = [](const std::string& code, const char* first, const char* second) {
    return code.find(first) < code.find(second);
  };
  const std::string plain = emit(t);
  EXPECT_TRUE(before(plain, "s == 97u", "s == 98u || s == 120u")) << plain;  // the stay loop first
  EXPECT_TRUE(before(plain, "s == 98u || s == 120u", "// else")) << plain;
  EmitOptions by_profile;
  by_profile.profile = "zzz";  // every code outside a..c and x fails
  const std::string ordered = emit(t, by_profile);
  EXPECT_TRUE(before(ordered, "then failure", "then success")) << ordered;
}

// The profile's likelihoods reach the compiler: a test that most of the steps
// reaching it pass is [[likely]]; without a profile no test carries a hint.
TEST(Emit, ProfileMarksLikelyTests) {
  TransitionTable t = blank_table(3, {});
  set_row(t, 0, stay(2), {{'a', consume(0)}, {'b', consume(1)}});
  const std::string plain = emit(t);
  EXPECT_EQ(plain.find("likely"), std::string::npos) << plain;
  EmitOptions by_profile;
  by_profile.profile = "bbbbbbbbbbbbbbbbbbbbz";
  const std::string hinted = emit(t, by_profile);
  EXPECT_NE(hinted.find("s == 98u) [[likely]] {"), std::string::npos) << hinted;
  EXPECT_EQ(hinted.find("s == 97u) [["), std::string::npos) << hinted;  // a stay loop's test has none
}

// Rows jump straight only to rows written after them; a step back to an earlier
// row (or to its own, but for its stay loop) goes through the hub, so that every
// cycle of rows passes one head (note [one loop head] in engine/emit/writer.cpp),
// where the compiler needs one; the straight jump back is the other compilers'.
// Whatever order a profile gives the rows, the hub enters each of them.
TEST(Emit, StepsBackGoThroughTheHub) {
  const CallLog c;
  const TransitionTable t = expand(compile(logged_numbers(c)));
  for (const char* profile : {"", "-01,1 0,0", "1,5 -2,25 ,,3 4,"}) {
    EmitOptions options;
    options.profile = profile;
    const std::string code = emit(t, options);
    const std::size_t rows = code.find("\n  row_");
    ASSERT_NE(rows, std::string::npos) << code;
    EXPECT_NE(code.find("; goto hub;"), std::string::npos) << code;  // `numbers` goes back to earlier rows
    for (std::size_t at = code.find("goto row_"); at != std::string::npos; at = code.find("goto row_", at + 1)) {
      const std::size_t end = code.find_first_not_of("0123456789", at + 9);
      if (code[end] != ';') continue;  // a jump back to a row's read of its code, inside the row
      const std::string label = code.substr(at + 5, end - at - 5);
      const std::size_t target = code.find("\n  " + label + ":\n");
      ASSERT_NE(target, std::string::npos) << label << "\n" << code;
      const std::string hub = code.substr(code.find("\n  hub:"), rows - code.find("\n  hub:"));
      EXPECT_NE(hub.find("goto " + label + ";"), std::string::npos) << label << " is not the hub's\n" << code;
      const std::string number = label.substr(4);
      const std::string by_hub = "if constexpr (tabparse::generated::kOneLoopHead<Direct...>) { next = " + number +
                                 "; goto hub; } else { ";
      if (at >= by_hub.size() && code.compare(at - by_hub.size(), by_hub.size(), by_hub) == 0) continue;
      if (at < rows) {
        EXPECT_GT(at, code.find("\n  hub:")) << label << "\n" << code;  // the hub's switch
      } else {
        EXPECT_GT(target, at) << label << " is entered backwards\n" << code;
      }
    }
  }
}

TEST(Emit, RestrictIsAnOption) {
  const CallLog c;
  const TransitionTable t = expand(compile(logged_number(c)));
  EmitOptions options;
  EXPECT_NE(emit(t, options).find("__restrict"), std::string::npos);
  options.restrict_text = false;
  EXPECT_EQ(emit(t, options).find("__restrict"), std::string::npos);
}

// Names the header cannot hold: not identifiers, keywords, reserved ones, and the
// names the header itself declares or uses. Each is refused naming the name.
TEST(Emit, RefusesNamesTheHeaderCannotHold) {
  const TransitionTable t = blank_table(3, {});
  for (const auto& [name, name_space, named] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
           {"", "", ""}, {"2x", "", "2x"}, {"a-b", "", "a-b"}, {"P", "a::", "a::"}, {"P", "::a", "::a"},
           {"P", "a:b", "a:b"}, {"P", "a::2", "a::2"}, {"int", "", "int"}, {"class", "", "class"},
           {"P", "int::x", "int"}, {"P", "a::namespace", "namespace"}, {"_Upper", "ns", "_Upper"},
           {"a__b", "", "a__b"}, {"_global", "", "_global"}, {"P", "_global", "_global"}, {"tabparse", "", "tabparse"},
           {"P", "tabparse", "tabparse"}, {"P", "a::std", "std"}, {"kSteps", "", "kSteps"}, {"run", "n", "run"},
           {"text_rows", "", "text_rows"}}) {
    EmitOptions options;
    options.name = name;
    options.name_space = name_space;
    try {
      emit(t, options);
      ADD_FAILURE() << "emitted '" << name << "' in '" << name_space << "'";
    } catch (const InvalidArgument& e) {
      EXPECT_NE(std::string(e.what()).find('"' + std::string(named) + '"'), std::string::npos) << e.what();
    }
  }
  EmitOptions nested;
  nested.name_space = "a::b_2::_inner";  // a leading underscore is reserved only in the global namespace
  nested.name = "_Parser2";
  EXPECT_THROW(emit(t, nested), InvalidArgument);  // but not before an upper-case letter
  nested.name = "_parser2";
  EXPECT_NE(emit(t, nested).find("namespace a::b_2::_inner {"), std::string::npos);
}

// A run that goes round steps that call nothing, without ever reaching the end of
// the text, would be an endless loop without effects in C++: refused, naming the
// state and the symbol.
TEST(Emit, RefusesRunsThatNeverEnd) {
  TransitionTable in_text = blank_table(5, {});
  set_row(in_text, 0, stay(2), {{'a', consume(3)}});
  set_row(in_text, 3, stay(1), {{'b', stay(4)}});
  set_row(in_text, 4, stay(1), {{'b', stay(3)}});
  try {
    emit(in_text);
    ADD_FAILURE() << "emitted a cycle of Stays";
  } catch (const MalformedGrammar& e) {
    EXPECT_EQ(e.symbol(), 'b');
  }
  TransitionTable at_end = blank_table(4, {});
  set_row(at_end, 0, consume(3));
  set_row(at_end, 3, consume(0));  // at the end, Consume keeps the position
  try {
    emit(at_end);
    ADD_FAILURE() << "emitted a cycle at the end of the text";
  } catch (const MalformedGrammar& e) {
    EXPECT_EQ(e.symbol(), kEndOfInput);
  }
}

// The named cases start with the engine's test grammar `numbers`, compiled (case
// 0); case 1 is the same without collapse.
using NumbersCode = std::tuple_element_t<0, generated_cases::named::All>;
static_assert(NumbersCode::index == 0);

TEST(Bind, RefusesAnotherTable) {
  const CallLog c;
  const LoggedParser other(&success, &failure, generated_cases()[1].build(c));
  try {
    bind_generated<NumbersCode::code>(other);
    ADD_FAILURE() << "bound to the uncollapsed table";
  } catch (const GeneratedCodeMismatch& e) {
    EXPECT_NE(e.symbol(), GeneratedCodeMismatch::kAnySymbol) << e.what();
    EXPECT_NE(std::string(e.what()).find("generated code does not match the parser: state "), std::string::npos)
        << e.what();
  }
}

// One step that calls another handler of the same type, named otherwise: the
// message names its state and symbol and both handlers, every byte of a name
// escaped.
TEST(Bind, RefusesAnotherHandler) {
  const CallLog c;
  TransitionTable table = generated_cases()[0].build(c);
  const CharHandler other = c.char_handler(std::string("other\0", 6));
  table.callees.push_back(other.handle());
  bool replaced = false;
  for (std::size_t row = 0; row < table.rows.size() && !replaced; ++row)
    if (table.rows[row]['1'].move == Move::ConsumeCall) {
      table.rows[row]['1'].callee = other.callee();
      replaced = true;
      try {
        bind_generated<NumbersCode::code>(LoggedParser(&success, &failure, table));
        ADD_FAILURE() << "bound to a table with another handler";
      } catch (const GeneratedCodeMismatch& e) {
        EXPECT_EQ(e.state(), static_cast<int>(row));
        EXPECT_EQ(e.symbol(), '1');
        EXPECT_NE(std::string(e.what()).find("the parser's table holds ConsumeCall \"other\\x00\" (through its thunk)"),
                  std::string::npos)
            << e.what();
      }
    }
  EXPECT_TRUE(replaced);
}

// Code whose calls are numbered for the cases' direct types runs with no others,
// even as many others.
TEST(Bind, RefusesOtherDirectTypes) {
  const bool found = with_case<generated_cases::named::All>("direct number", [](auto emitted) {
    using Code = typename decltype(emitted)::code;
    const CallLog c;
    const TransitionTable table = generated_cases()[decltype(emitted)::index].build(c);
    EXPECT_NO_THROW(bind_generated<Code>(LoggedParser(&success, &failure, table)));
    EXPECT_THROW(bind_generated<Code>(Parser<std::string (*)(), std::string (*)()>(&success, &failure, table)),
                 GeneratedCodeMismatch);
    struct Other {
      void operator()() const {}
    };
    try {
      bind_generated<Code>(
          Parser<std::string (*)(), std::string (*)(), Other, KeywordCall<Logged>>(&success, &failure, table));
      ADD_FAILURE() << "bound with another direct type";
    } catch (const GeneratedCodeMismatch& e) {
      EXPECT_NE(e.why().find("through its thunk"), std::string::npos) << e.what();
    }
  });
  EXPECT_TRUE(found);
}

TEST(Bind, RefusesAnExtraRow) {
  const CallLog c;
  TransitionTable table = generated_cases()[0].build(c);
  table.rows.push_back(table.rows.back());
  try {
    bind_generated<NumbersCode::code>(LoggedParser(&success, &failure, table));
    ADD_FAILURE() << "bound to a table with an extra row";
  } catch (const GeneratedCodeMismatch& e) {
    EXPECT_EQ(e.state(), static_cast<int>(table.rows.size()) - 1);
    EXPECT_EQ(e.symbol(), GeneratedCodeMismatch::kAnySymbol);
  }
}

// The bound parser holds the handlers and continuations: it outlives its Parser.
TEST(Bind, OutlivesTheParser) {
  const CallLog c;
  auto parser = std::make_unique<LoggedParser>(&success, &failure, generated_cases()[0].build(c));
  const auto generated = bind_generated<NumbersCode::code>(*parser);
  const Log expected = record(c, [&] { return (*parser)("-1,0 1,"); });
  parser.reset();
  EXPECT_EQ(record(c, [&] { return generated("-1,0 1,"); }), expected);
}

// A handler's name is held whole in the fingerprint, NUL and every other byte: the
// code binds to its own table, and a parser whose handler differs only after the
// NUL is refused, naming the step.
TEST(Bind, HoldsHandlerNamesWhole) {
  const bool found = with_case<generated_cases::named::All>("handler names with every byte", [](auto emitted) {
    using Code = typename decltype(emitted)::code;
    const CallLog c;
    const TransitionTable table = generated_cases()[decltype(emitted)::index].build(c);
    EXPECT_NO_THROW(bind_generated<Code>(LoggedParser(&success, &failure, table)));
    const CharHandler other = c.char_handler(std::string("a\0c\xff\"\\?", 8));
    TransitionTable changed = table;
    changed.callees.push_back(other.handle());
    for (Row& row : changed.rows)
      for (Step& step : row)
        if (step.callee != nullptr && step.callee->name.size() == 8) step.callee = other.callee();
    try {
      bind_generated<Code>(LoggedParser(&success, &failure, changed));
      ADD_FAILURE() << "bound to a handler whose name differs after a NUL";
    } catch (const GeneratedCodeMismatch& e) {
      EXPECT_EQ(e.symbol(), 'a') << e.what();
    }
  });
  EXPECT_TRUE(found);
}

// The printed plan, whole: a changed decision (placement, a stay loop, a group's
// order or calls, a base) shows as a changed text.
TEST(EmitPlan, PrintsTheSmallPlan) {
  const CallLog c;
  EmitOptions options;
  options.profile = "aab aab b";
  const CompactTable table = compile(seq(many(then_do(chr_with('a', c.direct_char_handler("a")), c.handler("h"))),
                                         alt(chr('b'), chr_with('c', c.char_handler("c")))));
  EXPECT_EQ(print_plan(table, GeneratedDirect::types, options),
            "small plan (flatten), callees: c0 a (direct 2), c1 c (thunk), c2 h (thunk)\n"
            "5 classes; rows in the order written:\n"
            "state 0:\n"
            "  test 'b': then success, consumed (taken 3)\n"
            "  test 'a': calls c0, then state 4 (taken 2)\n"
            "  test 0..'`' 'd'..255: then failure (taken 2)\n"
            "  else 'c': calls c1, then success, consumed (taken 0)\n"
            "state 4:\n"
            "  stay 'a': calls c2 c0, then state 4 (taken 2)\n"
            "  test 'b': calls c2, then success, consumed (taken 2)\n"
            "  test 'c': calls c2 c1, then success, consumed (taken 0)\n"
            "  else 0..'`' 'd'..255: calls c2, then failure (taken 0)\n"
            "at the end of the text:\n"
            "state 0: then failure\n"
            "state 4: calls c2, then failure\n");
  options.flatten_rows = 0;
  EXPECT_EQ(print_plan(table, GeneratedDirect::types, options),
            "large plan (no flatten), callees: c0 a (direct 2), c1 c (thunk), c2 h (thunk)\n"
            "5 classes; rows in the order written:\n"
            "state 0:\n"
            "  test 'b': then success, consumed (taken 3)\n"
            "  test 'a': calls c0, then state 4 (taken 2)\n"
            "  test 0..'`' 'd'..255: then failure (taken 2)\n"
            "  else 'c': calls c1, then success, consumed (taken 0)\n"
            "state 4:\n"
            "  stay 'a': calls c2 c0, then state 4 (taken 2)\n"
            "  test 'b': calls c2, then success, consumed (taken 2)\n"
            "  data 'c': calls c2 c1, then success, consumed (taken 0)\n"
            "  data 0..'`' 'd'..255: calls c2, then failure (taken 0)\n"
            "at the end of the text:\n"
            "state 0: then failure\n"
            "state 4: calls c2, then failure\n");
}


// Past the code budget, rows are data, listed after the rows of code (those the
// profile takes, in full, unless they differ from their widest group in one or
// two classes, which they list), and the header holds their arrays and the
// loops that read them. The profile's hottest row, within the budget, is
// entered from rows of data only: it is data too (note [entered from code]).
TEST(EmitPlan, PrintsRowsWrittenAsData) {
  const CallLog c;
  EmitOptions options;
  options.profile = "ab ab cd ef ";
  options.flatten_rows = 0;
  options.code_rows = 1;
  const CompactTable table = compile(many(then_do(
      seq(alt({seq(chr('a'), chr('b')), seq(chr('c'), chr('d')), seq(chr('e'), chr('f'))}), chr(' ')), c.handler("w"))));
  EXPECT_EQ(print_plan(table, GeneratedDirect::types, options),
            "large plan (no flatten), callees: c0 w (thunk)\n"
            "9 classes; rows in the order written:\n"
            "rows written as data:\n"
            "state 0, listed in full:\n"
            "  data 'a': then state 5 (taken 1)\n"
            "  data 'c': then state 7 (taken 0)\n"
            "  data 'e': then state 9 (taken 0)\n"
            "  data 0..'`' 'b' 'd' 'f'..255: then success (taken 0)\n"
            "state 3, listed in full:\n"
            "  data 'a': calls c0, then state 5 (taken 1)\n"
            "  data 'c': calls c0, then state 7 (taken 1)\n"
            "  data 'e': calls c0, then state 9 (taken 1)\n"
            "  data 0..'`' 'b' 'd' 'f'..255: calls c0, then success (taken 0)\n"
            "state 5, listed in full:\n"
            "  data 'b': then state 10 (taken 2)\n"
            "  data 'c': then state 7 (taken 0)\n"
            "  data 'e': then state 9 (taken 0)\n"
            "  data 0..'a' 'd' 'f'..255: then success (taken 0)\n"
            "state 7:\n"
            "  data 'd': then state 10 (taken 1)\n"
            "  data 'e': then state 9 (taken 0)\n"
            "  data 0..'c' 'f'..255: then success (taken 0)\n"
            "state 9:\n"
            "  data 'f': then state 10 (taken 1)\n"
            "  data 0..'e' 'g'..255: then success (taken 0)\n"
            "state 10:\n"
            "  data ' ': then state 3 (taken 4)\n"
            "  data 0..31 '!'..255: then success (taken 0)\n"
            "at the end of the text:\n"
            "state 0: then success\n"
            "state 3: calls c0, then success\n"
            "state 5: then success\n"
            "state 7: then success\n"
            "state 9: then success\n"
            "state 10: then success\n");
  const std::string header = emit_parser(table, GeneratedDirect::types, options);
  EXPECT_NE(header.find("static constexpr std::uint32_t kDataFirst[]"), std::string::npos);
  EXPECT_NE(header.find("  data:\n"), std::string::npos);
  // Without a profile no row is listed in full: a row much like an earlier one
  // lists where they differ, unless it lists few classes of its own.
  options.profile.clear();
  EXPECT_EQ(print_plan(table, GeneratedDirect::types, options),
            "large plan (no flatten), callees: c0 w (thunk)\n"
            "9 classes; rows in the order written:\n"
            "state 0:\n"
            "  test 'a': then state 5\n"
            "  test 'c': then state 7\n"
            "  test 'e': then state 9\n"
            "  else 0..'`' 'b' 'd' 'f'..255: then success\n"
            "rows written as data:\n"
            "state 3:\n"
            "  data 'a': calls c0, then state 5\n"
            "  data 'c': calls c0, then state 7\n"
            "  data 'e': calls c0, then state 9\n"
            "  data 0..'`' 'b' 'd' 'f'..255: calls c0, then success\n"
            "state 5, else as state 0:\n"
            "  data 'b': then state 10\n"
            "  data 0..'a' 'd' 'f'..255: then success\n"
            "state 7:\n"
            "  data 'd': then state 10\n"
            "  data 'e': then state 9\n"
            "  data 0..'c' 'f'..255: then success\n"
            "state 9:\n"
            "  data 'f': then state 10\n"
            "  data 0..'e' 'g'..255: then success\n"
            "state 10:\n"
            "  data ' ': then state 3\n"
            "  data 0..31 '!'..255: then success\n"
            "at the end of the text:\n"
            "state 0: then success\n"
            "state 3: calls c0, then success\n"
            "state 5: then success\n"
            "state 7: then success\n"
            "state 9: then success\n"
            "state 10: then success\n");
  // State 9 leads on to state 10 by 'f', and both are read by the loop over
  // rows not listed in full: the loop takes that step without a search.
  EXPECT_NE(emit_parser(table, GeneratedDirect::types, options).find("static constexpr std::uint8_t kDataFollow[]"),
            std::string::npos);
}

// With a profile, a row that goes many ways without calling anything is a row
// of data listed in full, whatever the code budget: the first letters of the
// words, which no branch predicts. Of the rows that one way takes most, those
// entered mostly from it are data too (note [entered from code]); state 4,
// entered from state 0 as often, stays code.
TEST(EmitPlan, ListsRowsThatGoManyWaysInFull) {
  EmitOptions options;
  options.profile = "ab cd ef cd ab ef ";
  options.flatten_rows = 0;
  const CompactTable table = compile(many(seq(alt({literal("ab"), literal("cd"), literal("ef")}), chr(' '))));
  EXPECT_EQ(print_plan(table, GeneratedDirect::types, options),
            "large plan (no flatten)\n"
            "9 classes; rows in the order written:\n"
            "state 0:\n"
            "  test 'a': then state 4 (taken 1)\n"
            "  data 'c': then state 6 (taken 0)\n"
            "  data 'e': then state 8 (taken 0)\n"
            "  data 0..'`' 'b' 'd' 'f'..255: then success (taken 0)\n"
            "state 4:\n"
            "  test 'b': then state 9 (taken 2)\n"
            "  data 'c': then state 6 (taken 0)\n"
            "  data 'e': then state 8 (taken 0)\n"
            "  data 0..'a' 'd' 'f'..255: then success (taken 0)\n"
            "rows written as data:\n"
            "state 3, listed in full:\n"
            "  data 'c': then state 6 (taken 2)\n"
            "  data 'e': then state 8 (taken 2)\n"
            "  data 'a': then state 4 (taken 1)\n"
            "  data 0..'`' 'b' 'd' 'f'..255: then success (taken 0)\n"
            "state 6:\n"
            "  data 'd': then state 9 (taken 2)\n"
            "  data 'e': then state 8 (taken 0)\n"
            "  data 0..'c' 'f'..255: then success (taken 0)\n"
            "state 8:\n"
            "  data 'f': then state 9 (taken 2)\n"
            "  data 0..'e' 'g'..255: then success (taken 0)\n"
            "state 9:\n"
            "  data ' ': then state 3 (taken 6)\n"
            "  data 0..31 '!'..255: then success (taken 0)\n"
            "at the end of the text:\n"
            "state 0: then success\n"
            "state 3: then success\n"
            "state 4: then success\n"
            "state 6: then success\n"
            "state 8: then success\n"
            "state 9: then success\n");
  const std::string header = emit_parser(table, GeneratedDirect::types, options);
  // Its cells are few: two bytes each.
  EXPECT_NE(header.find("static constexpr std::uint16_t kDataDense[]"), std::string::npos);
  EXPECT_NE(header.find("  dense:\n"), std::string::npos);
}

// A row of data that differs from its widest group in two classes is listed in
// full where the profile takes both: its search would end at either entry, a
// guess that the processor misses, where a cell is one read. Taken one way
// only, it lists its two classes, and the loop follows the one it takes.
TEST(EmitPlan, ListsRowsThatBranchInFull) {
  EmitOptions options;
  options.flatten_rows = 0;
  options.code_rows = 0;
  const CompactTable table = compile(many(seq(seq(chr('k'), alt(literal("ab"), literal("cd"))), chr(' '))));
  for (const auto& [profile, listed] : {std::pair<std::string, bool>{"kab kcd kab ", true}, {"kab kab ", false}}) {
    options.profile = profile;
    const std::string plan = print_plan(table, GeneratedDirect::types, options);
    EXPECT_EQ(plan.find("state 4, listed in full:") != std::string::npos, listed) << plan;
    EXPECT_NE(plan.find("state 5:\n"), std::string::npos) << plan;
    EXPECT_EQ(emit_parser(table, GeneratedDirect::types, options).find("  dense:\n") != std::string::npos, listed);
  }
}

// note [entered from code]: a row of code entered mostly from rows of data is
// data too, unless that leaves as many steps from data to code. "pq" is read by
// rows of code from the first letter on; after "a" the way is "x" or "y", as
// data, and the rows after it stay code: as data they would only move the
// step to code on to the space.
TEST(EmitPlan, KeepsRowsEnteredFromDataWhereThatSavesNoStepToCode) {
  const CallLog c;
  EmitOptions options;
  options.flatten_rows = 0;
  options.profile = "pq axb pq ayc pq pq ayc pq axb pq pq ayc axb pq ";
  const CompactTable table = compile(many(then_do(
      seq(alt({literal("pq"), seq(chr('a'), alt({literal("xb"), literal("yc")}))}), chr(' ')), c.handler("w"))));
  EXPECT_EQ(print_plan(table, GeneratedDirect::types, options),
            "large plan (no flatten), callees: c0 w (thunk)\n"
            "10 classes; rows in the order written:\n"
            "state 0:\n"
            "  test 'p': then state 5 (taken 1)\n"
            "  data 'a': then state 7 (taken 0)\n"
            "  data 0..'`' 'b'..'o' 'q'..255: then success (taken 0)\n"
            "state 5:\n"
            "  test 'q': then state 11 (taken 8)\n"
            "  data 'a': then state 7 (taken 0)\n"
            "  data 0..'`' 'b'..'p' 'r'..255: then success (taken 0)\n"
            "state 11:\n"
            "  test ' ': then state 3 (taken 14)\n"
            "  else 0..31 '!'..255: then success (taken 0)\n"
            "state 3:\n"
            "  test 'p': calls c0, then state 5 (taken 7)\n"
            "  test 'a': calls c0, then state 7 (taken 6)\n"
            "  else 0..'`' 'b'..'o' 'q'..255: calls c0, then success (taken 0)\n"
            "state 8:\n"
            "  test 'b': then state 11 (taken 3)\n"
            "  data 'y': then state 10 (taken 0)\n"
            "  data 0..'a' 'c'..'x' 'z'..255: then success (taken 0)\n"
            "state 10:\n"
            "  test 'c': then state 11 (taken 3)\n"
            "  else 0..'b' 'd'..255: then success (taken 0)\n"
            "rows written as data:\n"
            "state 7, listed in full:\n"
            "  data 'x': then state 8 (taken 3)\n"
            "  data 'y': then state 10 (taken 3)\n"
            "  data 0..'w' 'z'..255: then success (taken 0)\n"
            "at the end of the text:\n"
            "state 0: then success\n"
            "state 3: calls c0, then success\n"
            "state 5: then success\n"
            "state 7: then success\n"
            "state 8: then success\n"
            "state 10: then success\n"
            "state 11: then success\n");
}

// A value's stay loop calls nothing and the profile's runs of it are long: it
// skips them 16 bytes at a time. The name's runs are short, so its loop reads a
// byte at a time.
TEST(EmitPlan, SkipsLongRunsThatCallNothingSixteenBytesAtATime) {
  const Automaton value = many(alt({chr('\t'), range(' ', '~'), range(0x80, 0xff)}));
  const Handler on_value([] {}, "value");
  const CompactTable table =
      compile(many(seq({many1(range('a', 'z')), chr(':'), then_do(value, on_value), chr('\n')})));
  EmitOptions options;
  options.profile = "ab:" + std::string(40, 'a') + "\nb:" + std::string(30, ' ') + "\n";
  EXPECT_EQ(print_plan(table, GeneratedDirect::types, options),
            "small plan (flatten), callees: c0 value (thunk)\n"
            "8 classes; rows in the order written:\n"
            "state 0:\n"
            "  test 'a'..'z': then state 4 (taken 1)\n"
            "  else 0..'`' '{'..255: then success (taken 0)\n"
            "state 4:\n"
            "  test ':': then state 7 (taken 2)\n"
            "  stay 'a'..'z': then state 4 (taken 1)\n"
            "  else 0..'9' ';'..'`' '{'..255: then success (taken 0)\n"
            "state 7, staying 16 bytes at a time:\n"
            "  stay 9 ' '..'~' 128..255: then state 7 (taken 70)\n"
            "  test 10: calls c0, then state 3 (taken 2)\n"
            "  else 0..8 11..31 127: calls c0, then success (taken 0)\n"
            "state 3:\n"
            "  test 'a'..'z': then state 4 (taken 1)\n"
            "  else 0..'`' '{'..255: then success (taken 0)\n"
            "at the end of the text:\n"
            "state 0: then success\n"
            "state 3: then success\n"
            "state 4: then success\n"
            "state 7: calls c0, then success\n");
  const std::string header = emit_parser(table, GeneratedDirect::types, options);
  EXPECT_NE(header.find("p = tabparse::generated::skip_run<9, 9, 32, 126, 128, 255>(p + 1, end);"), std::string::npos);
  options.profile = "ab:cd\nb:e\n";
  EXPECT_EQ(print_plan(table, GeneratedDirect::types, options).find("16 bytes"), std::string::npos);
}

// The same first-letter row, over profiles that take its three ways equally often:
// in a cycle, where the bytes before each word tell which comes next, the row is
// code; in an order drawn at random, data listed in full.
TEST(EmitPlan, WritesRowsAsCodeWhereTheBytesBeforeTellTheWay) {
  const CompactTable table = compile(many(seq(alt({literal("ab"), literal("cd"), literal("ef")}), chr(' '))));
  std::string cycle;
  std::string drawn;
  std::uint32_t draw = 7;
  for (int i = 0; i < 300; ++i) {
    cycle += std::array{"ab ", "cd ", "ef "}[static_cast<std::size_t>(i % 3)];
    draw = draw * 1103515245u + 12345u;
    drawn += std::array{"ab ", "cd ", "ef "}[(draw >> 16) % 3];
  }
  for (const auto& [profile, listed] : {std::pair{cycle, false}, std::pair{drawn, true}}) {
    EmitOptions options;
    options.profile = profile;
    options.flatten_rows = 0;
    const std::string plan = print_plan(table, GeneratedDirect::types, options);
    EXPECT_EQ(plan.find("state 3, listed in full:") != std::string::npos, listed) << plan;
    EXPECT_EQ(plan.find("\nstate 3:\n") != std::string::npos, !listed) << plan;
  }
}

}  // namespace
}  // namespace tabparse
