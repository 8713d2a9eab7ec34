// The records example: what it reads, where it stops and why, the same whole and
// in pieces, at run time and generated.

#include "examples/records/records.h"

#include <gtest/gtest.h>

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

// The loop written by hand for the benchmark does the same job: the same records,
// and it stops at the same record.
TEST(Records, HandLoopAgreesWithTheParser) {
  for (const char* text : {"id=42;temp=-3.5;name=abc;\n", "a=1;b=2.;", "a=1;\nb=x y;", "a=-1.5;b=q;c=+2;"}) {
    SCOPED_TRACE(text);
    examples_test::expect_hand_loop_agrees(forms(), &records::hand_parse, text);
  }
}

}  // namespace
