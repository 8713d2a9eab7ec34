// The examples' grammars are written with commit where a part, once begun, must
// be whole: check_choices finds no text that any of them gains.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/check_choices.h"
#include "examples/csv/csv.h"
#include "examples/http/http.h"
#include "examples/records/records.h"

namespace {

std::vector<std::string> gains(const tabparse::Automaton& grammar) {
  std::vector<std::string> found;
  for (const tabparse::ChoiceReport& report : tabparse::check_choices(grammar))
    if (!report.commit.empty()) found.push_back(report.message);
  return found;
}

TEST(ExampleGrammars, GainNoText) {
  records::Reader records_reader;
  csv::Reader csv_reader;
  http::Reader http_reader;
  EXPECT_EQ(gains(records::records_grammar(records_reader)), std::vector<std::string>{});
  EXPECT_EQ(gains(csv::csv_grammar(csv_reader)), std::vector<std::string>{});
  EXPECT_EQ(gains(http::head_grammar(http_reader)), std::vector<std::string>{});
}

}  // namespace
