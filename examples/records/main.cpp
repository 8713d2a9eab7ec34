// records: reads key=value records (`id=42;temp=-3.5;name=abc;`) and prints one
// line per record, `id = 42`, `name = "abc"`; see records.h for the format.

#include <string>

#include "engine/generated.h"
#include "engine/parser.h"
#include "examples/common/cli.h"
#include "examples/records/records.h"
#include "generated/records_parser.h"

int main(int argc, char** argv) {
  const examples::Usage usage{"records", "key=value records such as id=42;temp=-3.5;name=abc;",
                              "each record as a line, key = value"};
  const examples::Options options = examples::parse_options(argc, argv, usage);
  std::string out;
  records::Reader reader(&out);
  const auto parser = tabparse::make_parser([] { return true; }, [] { return false; }, records::records_grammar(reader),
                                            records::kDirect);
  if (options.generated)
    return examples::run_text(tabparse::bind_generated<records::RecordsParser>(parser), options, usage, out);
  return examples::run_text(parser, options, usage, out);
}
