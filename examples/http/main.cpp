// http_head: reads the head of an HTTP/1.1 request (request line, headers, the
// empty line) and prints its parts, one a line; see http.h for the format.

#include <cstdio>
#include <string>

#include "engine/generated.h"
#include "engine/parser.h"
#include "examples/common/cli.h"
#include "examples/http/http.h"
#include "generated/head_parser.h"

int main(int argc, char** argv) {
  const examples::Usage usage{"http_head", "the head of an HTTP/1.1 request",
                              "its method, target, version and headers, one a line, and its length"};
  const examples::Options options = examples::parse_options(argc, argv, usage);
  std::string out;
  http::Reader reader(&out);
  const auto parser =
      tabparse::make_parser([] { return true; }, [] { return false; }, http::head_grammar(reader), http::kDirect);
  auto length = [](std::size_t head) { std::printf("head %zu bytes\n", head); };
  if (options.generated)
    return examples::run_text(tabparse::bind_generated<http::HeadParser>(parser), options, usage, out, length);
  return examples::run_text(parser, options, usage, out, length);
}
