// Codes as ranges and the text of ranges, symbols and steps: the spellings that
// the dumps, the emitter's plan and its comments share (engine/text/).

#include "engine/text/code_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/text/step_text.h"
#include "engine/text/symbol.h"

namespace tabparse::detail {
namespace {

// Pins the exact results of the helpers that group codes into ranges and spell them as text. Codes
// run from 0 to 256: 0 to 255 are bytes, and 256 is spelled as the end. Some helpers build, cut or
// merge lists of inclusive ranges, and others turn such lists into the text of dumps and comments.
// The tests share no state, so they can run in any order.
TEST(CodeRanges, RunsCutWhereTheKeyChanges) {
  // Integer division makes the key true for 4 to 7, and 9 is added by hand. Since 8 / 4 is 2, code
  // 8 is left as a false run of one between two true ones.
  const auto runs = code_runs(0, 9, [](int code) { return code / 4 == 1 || code == 9; });
  // Fatal on a mismatch, because the lines below index four runs.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ((std::vector<int>{runs[0].lo, runs[0].hi, runs[1].lo, runs[1].hi, runs[2].lo, runs[2].hi, runs[3].lo,
                              runs[3].hi}),
            (std::vector<int>{0, 3, 4, 7, 8, 8, 9, 9}));
  EXPECT_EQ((std::vector<bool>{runs[0].key, runs[1].key, runs[2].key, runs[3].key}),
            (std::vector<bool>{false, true, false, true}));
}

TEST(CodeRanges, ClassesAsRangesCoverEveryByteOnce) {
  SymbolClasses classes;
  classes.count = 4;  // class 3 is the end's
  for (std::size_t code = 0; code < 256; ++code) classes.of_byte[code] = code >= '0' && code <= '9' ? 1 : 0;
  classes.of_byte['a'] = 2;
  classes.of_byte['z'] = 2;
  const auto ranges = class_ranges(classes);
  // One list fewer than count: no byte maps to class 3, and it gets no list.
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[0], (std::vector<CodeRange>{{0, '0' - 1}, {'9' + 1, 'a' - 1}, {'a' + 1, 'z' - 1}, {'z' + 1, 255}}));
  EXPECT_EQ(ranges[1], (std::vector<CodeRange>{{'0', '9'}}));
  EXPECT_EQ(ranges[2], (std::vector<CodeRange>{{'a', 'a'}, {'z', 'z'}}));
}

// Messages never join codes of different kinds: digits, upper-case and
// lower-case letters, other printable characters, every other byte.
TEST(CodeRanges, ByKindCutsWhereTheKindChanges) {
  // Each pair is the input and its expected cut. A range that holds all of '!' to '~' keeps them
  // in one piece, while '!' to 'y', one code short, is cut into six.
  const std::pair<std::vector<CodeRange>, std::vector<CodeRange>> cases[] = {
      {{{'A', '['}}, {{'A', 'Z'}, {'[', '['}}},
      {{{'-', '9'}}, {{'-', '/'}, {'0', '9'}}},
      {{{'0', ':'}, {'^', 'z'}}, {{'0', '9'}, {':', ':'}, {'^', '`'}, {'a', 'z'}}},
      {{{'#', '\''}}, {{'#', '\''}}},
      {{{0, '\t'}, {0x0B, 0x1F}}, {{0, '\t'}, {0x0B, 0x1F}}},
      {{{0x0B, 0xFF}}, {{0x0B, 0x1F}, {' ', '~'}, {0x7F, 0xFF}}},
      {{{'!', '~'}}, {{'!', '~'}}},
      {{{'!', 'y'}}, {{'!', '/'}, {'0', '9'}, {':', '@'}, {'A', 'Z'}, {'[', '`'}, {'a', 'y'}}},
      {{{'z', 0x80}}, {{'z', 'z'}, {'{', '~'}, {0x7F, 0x80}}},
      {{{256, 256}}, {{256, 256}}},
  };
  for (const auto& [ranges, cut] : cases) EXPECT_EQ(by_kind(ranges), cut) << show_ranges(ranges);
}

TEST(CodeRanges, JoinedSortsAndMergesWhatTouches) {
  // Ranges merge without overlapping: 3 is followed by 4, and 12 by 13. 30 stays apart because 21
  // to 29 are missing.
  EXPECT_EQ(joined({{10, 12}, {0, 3}, {4, 4}, {13, 20}, {30, 30}}),
            (std::vector<CodeRange>{{0, 4}, {10, 20}, {30, 30}}));
  EXPECT_EQ(joined({{255, 255}, {256, 256}}), (std::vector<CodeRange>{{255, 256}}));
  EXPECT_EQ(joined({}), (std::vector<CodeRange>{}));
}

TEST(CodeRanges, DumpsAndCommentsSpellRanges) {
  const std::vector<CodeRange> ranges = {{'0', '9'}, {' ', ' '}, {'\\', '\\'}, {'\'', '\''}, {200, 256}};
  EXPECT_EQ(show_ranges(ranges), "'0'..'9' ' ' '\\\\' '\\'' 200..end");
  // No backslash in a comment, which would join it to the next line.
  EXPECT_EQ(comment_ranges(ranges, 5), "'0'..'9' ' ' 92 ''' 200..end");
  // The limit counts ranges, not characters: two of the five are spelled and the other three only
  // counted.
  EXPECT_EQ(comment_ranges(ranges, 2), "'0'..'9' ' ' and 3 more");
  EXPECT_EQ(show_range(7, 7), "7");
  for (int code = 0; code <= 256; ++code) EXPECT_EQ(comment_symbol(code).find('\\'), std::string::npos) << code;
}

TEST(StepText, OneSpellingOfWhereAStepLeads) {
  EXPECT_EQ(show_then(Then::Advance, "state 4"), "state 4");
  EXPECT_EQ(show_then(Then::Hold, "state 4"), "state 4, at the same symbol");
  // The target passed here does not appear in the result.
  EXPECT_EQ(show_then(Then::Accept, "state 4"), "success");
  EXPECT_EQ(show_then(Then::Reject, ""), "failure");
  EXPECT_EQ(show_then(Then::OutOfBounds, ""), "a state that is not a row");
  EXPECT_STREQ(move_name(Move::StayCall), "StayCall");
  EXPECT_STREQ(move_name(Move::Consume), "Consume");
}

}  // namespace
}  // namespace tabparse::detail
