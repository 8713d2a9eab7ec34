// The records example: what it reads, where it stops and why, the same whole and
// in pieces, at run time and generated.

#include "examples/records/records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "generated/records_parser.h"
#include "tests/examples/forms.h"

namespace {

using examples_test::Expected;

auto& forms() {
  static examples_test::Forms<records::Reader, records::RecordsParser, std::remove_const_t<decltype(records::kDirect)>>
      forms(&records::records_grammar, records::kDirect);
  return forms;
}

struct Case {
  const char* text;
  Expected expected;
};

TEST(Records, ReadsRecordsOfNumbersAndTexts) {
  const Case cases[] = {
      {"", {"", {}, 0}},
      {"id=42;temp=-3.5;name=abc;", {"id = 42\ntemp = -3.5\nname = \"abc\"\n", {}, 25}},
      {"a=+0.25;\r\n\tb=007;\n", {"a = 0.25\nb = 7\n", {}, 18}},
      {"_k9=x-1.2+_;", {"_k9 = \"x-1.2+_\"\n", {}, 12}},
      {"big=123456789012345678901234567890;", {"big = 1.2345678901234568e+29\n", {}, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    examples_test::expect_everywhere(forms(), c.text, c.expected);
  }
}

// A record cut short or malformed is an error where it stands, also at the end of
// the text, and no record after the last whole one is read; the run has consumed
// the bytes before that one.
TEST(Records, RejectsWhereTheRecordGoesWrong) {
  const Case cases[] = {
      {"id=42;temp=3.;", {"id = 42\n", "line 1, column 14: found ';', expected '0'..'9'", 13}},
      {"id=42;temp=-3.5", {"id = 42\n", "line 1, column 16: found end of text, expected '0'..'9' or ';'", 15}},
      {"id=42", {"", "line 1, column 6: found end of text, expected '.', '0'..'9' or ';'", 5}},
      {"id=4x;", {"", "line 1, column 5: found 'x', expected '.', '0'..'9' or ';'", 4}},
      {"id=-;", {"", "line 1, column 5: found ';', expected '0'..'9'", 4}},
      {"id=.5;", {"", "line 1, column 4: found '.', expected a value", 3}},
      {"a=1;\nb=c d;",
       {"a = 1\n", "line 2, column 4: found ' ', expected '+', '-', '.', '0'..'9', ';', 'A'..'Z', '_' or 'a'..'z'", 8}},
      // Between records: more blanks, another record or the end of the text.
      {"a=1;\n\n=2;",
       {"a = 1\n",
        "line 3, column 1: found '=', expected '\\t', '\\n', '\\r', ' ', a record or end of text", 6}},
      {" a=1;", {"", "line 1, column 1: found ' ', expected a record or end of text", 0}},
      {"a=1;;",
       {"a = 1\n",
        "line 1, column 5: found ';', expected '\\t', '\\n', '\\r', ' ', a record or end of text", 4}},
      {"a==1;", {"", "line 1, column 3: found '=', expected a value", 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    examples_test::expect_everywhere(forms(), c.text, c.expected);
  }
}

// A long text read in pieces of 1, 7 and 64 KiB, as the program reads a file, is
// rejected with the message of the whole text, in both forms, lines counted over
// every piece: the bad byte first in a piece, inside a later piece, and at the end.
TEST(Records, RejectsALongTextInPiecesAsWhole) {
  std::string records;
  for (int i = 0; i < 9000; ++i) records += "id=123;\n";  // 8 bytes: 8192 records fill 64 KiB
  const std::string first_piece = records.substr(0, 65536);
  const std::string between = "expected '\\t', '\\n', '\\r', ' ', a record or end of text";
  const std::pair<std::string, std::string> cases[] = {
      {first_piece + "=2;", "line 8193, column 1: found '=', " + between},
      {records + "a=1;\ntemp=3.;", "line 9002, column 8: found ';', expected '0'..'9'"},
      {records + "id=42", "line 9001, column 6: found end of text, expected '.', '0'..'9' or ';'"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(message);
    const examples_test::Outcome reference = forms().whole(text);
    EXPECT_EQ(reference.error, message);
    EXPECT_EQ(forms().whole(text, true), reference) << "whole, generated";
    for (bool generated : {false, true})
      for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{65536}})
        EXPECT_EQ(forms().pieces(examples_test::pieces_of(text, size), generated), reference)
            << "pieces of " << size << ", generated " << generated;
  }
}

// The loop written by hand for the benchmark does the same job: the same records,
// and it stops at the same record.
TEST(Records, HandLoopAgreesWithTheParser) {
  for (const char* text : {"id=42;temp=-3.5;name=abc;\n", "a=1;b=2.;", "a=1;\nb=x y;", "a=-1.5;b=q;c=+2;"}) {
    SCOPED_TRACE(text);
    examples_test::expect_hand_loop_agrees(forms(), &records::hand_parse, text);
  }
}

}  // namespace
