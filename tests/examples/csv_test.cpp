// The CSV example: what it reads, where it stops and why, the same whole and in
// pieces, at run time and generated.

#include "examples/csv/csv.h"

#include <gtest/gtest.h>

#include "generated/csv_parser.h"
#include "tests/examples/forms.h"

namespace {

using examples_test::Expected;

auto& forms() {
  static examples_test::Forms<csv::Reader, csv::CsvParser, std::remove_const_t<decltype(csv::kDirect)>> forms(
      &csv::csv_grammar, csv::kDirect);
  return forms;
}

struct Case {
  const char* text;
  Expected expected;
};

TEST(Csv, ReadsNumbersAndQuotedTexts) {
  const Case cases[] = {
      {"", {"", {}, 0}},
      {"1,2.5,-3\n", {"1,2.5,-3\n", {}, 9}},
      {"+4.,0.125\r\n7\n", {"4,0.125\n7\n", {}, 13}},
      {"\"a, b\",\"say \"\"hi\"\"\"\n", {"\"a, b\",\"say \"\"hi\"\"\"\n", {}, 20}},
      {"\"\",\"two\nlines\"\r\n", {"\"\",\"two\nlines\"\n", {}, 16}},
      {"\"\"\"\"\n", {"\"\"\"\"\n", {}, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    examples_test::expect_everywhere(forms(), c.text, c.expected);
  }
}

// A cell that is empty, cut short or followed by anything but a terminator is an
// error where it stands, inside a quoted text and at the end of the text too; the
// rows before it are read, and the run has consumed the bytes before that one.
TEST(Csv, RejectsWhereTheCellGoesWrong) {
  const Case cases[] = {
      {"1,,2\n", {"", "line 1, column 3: found ',', expected a cell", 2}},
      {"1,2,\n", {"", "line 1, column 5: found '\\n', expected a cell", 4}},
      {"1,-\n", {"", "line 1, column 4: found '\\n', expected '0'..'9'", 3}},
      {"\"a\"5,\n", {"", "line 1, column 4: found '5', expected '\\n', '\\r', '\"' or ','", 3}},
      {"1\n2", {"1\n", "line 2, column 2: found end of text, expected '\\n', '\\r', ',', '.' or '0'..'9'", 3}},
      {"1\n\"abc\n", {"1\n", "line 3, column 1: found end of text, expected any byte", 7}},
      {"1,2\n3,\"ab\ncd", {"1,2\n", "line 3, column 3: found end of text, expected any byte", 12}},
      {"1\r2\n", {"", "line 1, column 3: found '2', expected '\\n'", 2}},
      {"1 ,2\n", {"", "line 1, column 2: found ' ', expected '\\n', '\\r', ',', '.' or '0'..'9'", 1}},
      {".5\n", {"", "line 1, column 1: found '.', expected a cell or end of text", 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    examples_test::expect_everywhere(forms(), c.text, c.expected);
  }
}

TEST(Csv, HandLoopAgreesWithTheParser) {
  for (const char* text : {"1,\"a\"\"b\",-2.5\r\n3\n", "1,\"x\n", "1,2\n3,,4\n", "\"a\" \n"}) {
    SCOPED_TRACE(text);
    examples_test::expect_hand_loop_agrees(forms(), &csv::hand_parse, text);
  }
}

// The generated run holds copies of the Reader's Methods, taken from the callees
// before it checks its row: a parser moved from has no callees, and raises as the
// Parser does instead of reading them; its copy, and a run started before the
// move, go on calling the Reader.
TEST(Csv, GeneratedParserMovedFromRaisesAndItsCopyReads) {
  csv::Reader reader;
  const auto parser = tabparse::make_parser(examples_test::accept, examples_test::reject, csv::csv_grammar(reader),
                                            csv::kDirect);
  auto from = tabparse::bind_generated<csv::CsvParser>(parser);
  auto started = from.start();
  const auto to = std::move(from);
  EXPECT_THROW(from("1\n"), tabparse::IndexOutOfBounds);  // NOLINT(bugprone-use-after-move): what this test is about
  auto pieces = from.start();
  EXPECT_THROW((void)pieces.feed("1\n"), tabparse::IndexOutOfBounds);
  EXPECT_THROW(from.start().finish(), tabparse::IndexOutOfBounds);
  EXPECT_TRUE(to("1,2.5\n"));
  EXPECT_FALSE(started.feed("\"a\",-3\r"));
  EXPECT_FALSE(started.finish());  // the row is cut before its LF, after its cells
  EXPECT_EQ(reader.rows(), 1u);
  EXPECT_EQ(reader.cells(), 3u);
  EXPECT_EQ(reader.number_sum(), 0.5);
  EXPECT_EQ(reader.text_bytes(), 1u);
}

}  // namespace
