// csv: reads CSV of numbers and quoted texts and prints it again, numbers in their
// shortest form and texts quoted; see csv.h for the format.

#include <string>

#include "engine/generated.h"
#include "engine/parser.h"
#include "examples/common/cli.h"
#include "examples/csv/csv.h"
#include "generated/csv_parser.h"

int main(int argc, char** argv) {
  const examples::Usage usage{"csv", "CSV of numbers and quoted texts, rows ending in LF or CRLF",
                              "the rows again, numbers in their shortest form and texts quoted"};
  const examples::Options options = examples::parse_options(argc, argv, usage);
  std::string out;
  csv::Reader reader(&out);
  const auto parser =
      tabparse::make_parser([] { return true; }, [] { return false; }, csv::csv_grammar(reader), csv::kDirect);
  if (options.generated)
    return examples::run_text(tabparse::bind_generated<csv::CsvParser>(parser), options, usage, out);
  return examples::run_text(parser, options, usage, out);
}
