// The Program that the benchmark's parser runs, whole: a lost decision of
// construction on its grammar (where a row is placed, a step that no longer
// follows its row, a stay loop, a call made through its thunk) shows as a
// changed text.

#include <gtest/gtest.h>

#include "engine/dump.h"
#include "engine/parser.h"
#include "numbers/number_grammar.h"

namespace tabparse {
namespace {

// The text can be checked by tracing "1,5". Row 0 on '1' calls c0 c1 c2 c4 and goes to state 8,
// which is row 1; ',' leads to state 10 in row 2 without a call; '5' calls c5 c7 and goes to state
// 11 in row 3; the end calls c6 c1 c2, then success. The last two calls start a further number
// before the repetition finds that there is none.
TEST(ProgramDump, PrintsNumbers) {
  // The two continuations only complete the parser: the test prints its program and never runs it.
  const auto parser = make_parser([] { return 0; }, [] { return 1; }, numbers_bench::numbers(), numbers_bench::kDirect);
  // The types passed here are those the parser was built with, which the second line of the text
  // reports. A step marked "follows" goes to the row placed next, as from row 0 to row 1, and one
  // marked "stays" goes back to its own row, so moving a row changes these marks as well as the
  // row numbers.
  EXPECT_EQ(dump(parser.program(), decltype(numbers_bench::kDirect)::types),
            "program by byte: 6 rows of 257 steps, starting at row 0\n"
            "built to call 8 types directly; a run with the given types calls them directly\n"
            "callees: c0 reset_total (direct 7), c1 set_positive (direct 5), c2 start_int (direct 3), c3 set_negative (direct 14), c4 add_int_digit (direct 8), c5 start_frac (direct 4), c6 add_number (direct 2), c7 add_frac_digit (direct 9)\n"
            "row 0: state 0\n"
            "  0..31 '!'..'+' '.'..'/' ':'..end: calls c0 c1 c2, then success\n"
            "  ' ': calls c0, then state 4\n"
            "  ',': calls c0 c1 c2, then state 10\n"
            "  '-': calls c0 c3, then state 7\n"
            "  '0'..'9': calls c0 c1 c2 c4, then state 8, follows\n"
            "row 1: state 8, stays on '0'..'9'\n"
            "  0..'+' '-'..'/' ':'..end: then success\n"
            "  ',': then state 10, follows\n"
            "  '0'..'9': calls c4, then state 8, stays\n"
            "row 2: state 10, stays on ','\n"
            "  0..31 '!'..'+' '.'..'/' ':'..end: calls c5 c6 c1 c2, then success\n"
            "  ' ': calls c5 c6, then state 4\n"
            "  ',': calls c5 c6 c1 c2, then state 10, stays\n"
            "  '-': calls c5 c6 c3, then state 7\n"
            "  '0'..'9': calls c5 c7, then state 11, follows\n"
            "row 3: state 11, stays on '0'..'9'\n"
            "  0..31 '!'..'+' '.'..'/' ':'..end: calls c6 c1 c2, then success\n"
            "  ' ': calls c6, then state 4, follows\n"
            "  ',': calls c6 c1 c2, then state 10\n"
            "  '-': calls c6 c3, then state 7\n"
            "  '0'..'9': calls c7, then state 11, stays\n"
            "row 4: state 4, stays on ' '\n"
            "  0..31 '!'..'+' '.'..'/' ':'..end: calls c1 c2, then success\n"
            "  ' ': then state 4, stays\n"
            "  ',': calls c1 c2, then state 10\n"
            "  '-': calls c3, then state 7, follows\n"
            "  '0'..'9': calls c1 c2 c4, then state 8\n"
            "row 5: state 7\n"
            "  0..'+' '-'..'/' ':'..end: calls c2, then success\n"
            "  ',': calls c2, then state 10\n"
            "  '0'..'9': calls c2 c4, then state 8\n");
}

}  // namespace
}  // namespace tabparse
