// The run-time half of rows written as data: a step's word encodes and decodes by
// the same constants, and the loops that every large plan instantiates read
// hand-made arrays as the emitter lays them out (engine/emit/emit_data.h): a
// row's own entries, then its bases', and the steps at the end of the text.

#include "engine/run/data_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tabparse::generated {
namespace {

TEST(DataRows, AStepsWordDecodesAsItWasEncoded) {
  for (Then then : {Then::Advance, Then::Hold, Then::Accept, Then::Reject, Then::OutOfBounds})
    for (unsigned flags = 0; flags < 8; ++flags)
      for (std::uint32_t chain : {0u, 1u, 2u, 1000u, (1u << 26) - 1}) {
        const bool advance = (flags & 1) != 0, code = (flags & 2) != 0, dense = (flags & 4) != 0;
        const std::uint32_t how = step_how(then, advance, code, dense, chain);
        EXPECT_EQ(then_of(how), then);
        EXPECT_EQ(then_code(how), then_code(then));
        EXPECT_EQ(advance_of(how), advance ? 1u : 0u);
        EXPECT_EQ(to_code(how), code);
        EXPECT_EQ(to_dense(how), dense);
        EXPECT_EQ(chain_of(how), chain);
      }
  // The loop's fast path: a step that consumes, calls nothing and stays in data.
  EXPECT_EQ(kPlainStep, step_how(Then::Advance, true, false, false, 0));
  EXPECT_NE(kPlainStep, step_how(Then::Advance, true, true, false, 0));
  EXPECT_NE(kPlainStep, step_how(Then::Advance, true, false, false, 1));
}

// Four rows of three classes. Row 0 lists class 1 and takes step 7 for the
// others; row 1 lists class 0 and goes on to row 0; row 2 goes on to row 1
// without entries of its own (a base's base); row 3 has no entries.
struct Rows {
  static constexpr std::uint32_t kDataFirst[] = {0, 2, 4, 5, 5};
  static constexpr std::uint16_t kDataKey[] = {1, kAnyKey, 0, kAnyKey, kAnyKey};
  static constexpr std::uint32_t kDataTo[] = {3, 7, 9, kBaseLink + 0, kBaseLink + 1};
};

TEST(DataRows, AStepIsTheRowsOwnEntryElseItsBasesElseTheLast) {
  struct Case {
    std::size_t row;
    unsigned k;
    std::uint32_t step;
  };
  for (const Case& c : {Case{0, 0, 7}, Case{0, 1, 3}, Case{0, 2, 7}, Case{1, 0, 9}, Case{1, 1, 3}, Case{1, 2, 7},
                        Case{2, 0, 9}, Case{2, 1, 3}, Case{2, 2, 7}})
    EXPECT_EQ(step_of_data_row<Rows>(c.row, c.k), c.step) << "row " << c.row << ", class " << c.k;
}

// Rows 4 and 9 are entered at the end of the text: row 4 calls chain 1 and goes
// on to row 9, which calls chain 2 and accepts. Chain numbers are logged.
struct EndRows {
  static constexpr std::uint32_t kEndRow[] = {4, 9};
  static constexpr std::uint32_t kEndTo[] = {0, 1};
  static constexpr std::uint32_t kDataHow[] = {step_how(Then::Advance, true, false, false, 1),
                                               step_how(Then::Accept, false, false, false, 2)};
  static constexpr std::uint32_t kDataNext[] = {9, 0};
  static inline std::vector<std::string> log;
  template <class... Direct>
  static void data_calls(const CalleeBase* const*, std::uint32_t chain, unsigned s) {
    log.push_back(std::to_string(chain) + "@" + std::to_string(s));
  }
};

TEST(DataRows, TheEndOfTheTextRunsItsStepsToAnExit) {
  EndRows::log.clear();
  EXPECT_EQ((end_rows<EndRows>(nullptr, 4)), Then::Accept);
  EXPECT_EQ(EndRows::log, (std::vector<std::string>{"1@256", "2@256"}));
  EndRows::log.clear();
  EXPECT_EQ((end_rows<EndRows>(nullptr, 9)), Then::Accept);
  EXPECT_EQ(EndRows::log, (std::vector<std::string>{"2@256"}));
  // A row that no run enters at the end, between and past the listed ones.
  for (std::size_t row : {0u, 5u, 10u}) EXPECT_THROW((end_rows<EndRows>(nullptr, row)), IndexOutOfBounds);
}

// Without kEndRow, kEndTo is by row: row 0 calls chain 1 and goes on to row 1,
// which calls chain 2 and accepts; row 2 is not entered at the end of the text
// (its step is past the last).
struct EveryEndRow {
  static constexpr std::uint32_t kEndTo[] = {0, 1, 2};
  static constexpr std::uint32_t kDataHow[] = {step_how(Then::Advance, true, false, false, 1),
                                               step_how(Then::Accept, false, false, false, 2)};
  static constexpr std::uint32_t kDataNext[] = {1, 0};
  static inline std::vector<std::string> log;
  template <class... Direct>
  static void data_calls(const CalleeBase* const*, std::uint32_t chain, unsigned s) {
    log.push_back(std::to_string(chain) + "@" + std::to_string(s));
  }
};

TEST(DataRows, WithoutTheListOfEndRowsTheStepsAreByRow) {
  EveryEndRow::log.clear();
  EXPECT_EQ((end_rows<EveryEndRow>(nullptr, 0)), Then::Accept);
  EXPECT_EQ(EveryEndRow::log, (std::vector<std::string>{"1@256", "2@256"}));
  EveryEndRow::log.clear();
  EXPECT_EQ((end_rows<EveryEndRow>(nullptr, 1)), Then::Accept);
  EXPECT_EQ(EveryEndRow::log, (std::vector<std::string>{"2@256"}));
  for (std::size_t row : {2u, 3u}) EXPECT_THROW((end_rows<EveryEndRow>(nullptr, row)), IndexOutOfBounds);
}

}  // namespace
}  // namespace tabparse::generated
