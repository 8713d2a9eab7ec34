// The emitter's plan of `numbers`, whole: a lost decision of the emitter on the
// benchmark's grammar (where a row goes, its stay loop, the order of its tests,
// the calls each group makes) shows as a changed text.

#include <gtest/gtest.h>

#include "engine/compile.h"
#include "engine/emit.h"
#include "numbers/number_grammar.h"

namespace tabparse {
namespace {

TEST(EmitPlan, PrintsNumbers) {
  EmitOptions options;
  // Ten numbers with nine spaces between them, from which the plan's counts follow: the ',' of
  // state 8 is taken 10 times, the ' ' of state 11 nine times. The stay in state 8 is taken three
  // times, for the second digits of 12, 12 and 44, and the one in state 11 twice, for those of 25
  // and 75. Changing this text changes the counts below and can reorder tests and rows.
  options.profile = "-12,5 3,25 0,1 -7,0 12,75 1,5 2,0 -3,3 44,1 5,5";
  // Rows and tests follow the counts: the most taken test leads from state 0 to 7, 8, 10, 11 and
  // then 4, the order in which the rows are written, and in state 8 the ',' (10) comes before the
  // stay loop (3). c0 appears in state 0's calls alone, in each of its groups and at the end of
  // the text, and no step leads back to state 0, so a run calls reset_total once, whatever its
  // first character is.
  EXPECT_EQ(print_plan(compile(numbers_bench::numbers()), decltype(numbers_bench::kDirect)::types, options),
            "small plan (flatten), callees: c0 reset_total (direct 7), c1 add_number (direct 2), c2 set_positive (direct 5), c3 set_negative (direct 14), c4 start_int (direct 3), c5 add_int_digit (direct 8), c6 start_frac (direct 4), c7 add_frac_digit (direct 9)\n"
            "6 classes; rows in the order written:\n"
            "state 0:\n"
            "  test '-': calls c0 c3, then state 7 (taken 1)\n"
            "  test ' ': calls c0, then state 4 (taken 0)\n"
            "  test ',': calls c0 c2 c4, then state 10 (taken 0)\n"
            "  test '0'..'9': calls c0 c2 c4 c5, then state 8 (taken 0)\n"
            "  else 0..31 '!'..'+' '.'..'/' ':'..255: calls c0 c2 c4, then success (taken 0)\n"
            "state 7:\n"
            "  test '0'..'9': calls c4 c5, then state 8 (taken 3)\n"
            "  test ',': calls c4, then state 10 (taken 0)\n"
            "  else 0..'+' '-'..'/' ':'..255: calls c4, then success (taken 0)\n"
            "state 8:\n"
            "  test ',': then state 10 (taken 10)\n"
            "  stay '0'..'9': calls c5, then state 8 (taken 3)\n"
            "  else 0..'+' '-'..'/' ':'..255: then success (taken 0)\n"
            "state 10:\n"
            "  test '0'..'9': calls c6 c7, then state 11 (taken 10)\n"
            "  test ' ': calls c6 c1, then state 4 (taken 0)\n"
            "  stay ',': calls c6 c1 c2 c4, then state 10 (taken 0)\n"
            "  test '-': calls c6 c1 c3, then state 7 (taken 0)\n"
            "  else 0..31 '!'..'+' '.'..'/' ':'..255: calls c6 c1 c2 c4, then success (taken 0)\n"
            "state 11:\n"
            "  test ' ': calls c1, then state 4 (taken 9)\n"
            "  stay '0'..'9': calls c7, then state 11 (taken 2)\n"
            "  test ',': calls c1 c2 c4, then state 10 (taken 0)\n"
            "  test '-': calls c1 c3, then state 7 (taken 0)\n"
            "  else 0..31 '!'..'+' '.'..'/' ':'..255: calls c1 c2 c4, then success (taken 0)\n"
            "state 4:\n"
            "  test '0'..'9': calls c2 c4 c5, then state 8 (taken 7)\n"
            "  test '-': calls c3, then state 7 (taken 2)\n"
            "  stay ' ': then state 4 (taken 0)\n"
            "  test ',': calls c2 c4, then state 10 (taken 0)\n"
            "  else 0..31 '!'..'+' '.'..'/' ':'..255: calls c2 c4, then success (taken 0)\n"
            "at the end of the text:\n"
            "state 0: calls c0 c2 c4, then success\n"
            "state 4: calls c2 c4, then success\n"
            "state 7: calls c4, then success\n"
            "state 8: then success\n"
            "state 10: calls c6 c1 c2 c4, then success\n"
            "state 11: calls c1 c2 c4, then success\n");
}

}  // namespace
}  // namespace tabparse
