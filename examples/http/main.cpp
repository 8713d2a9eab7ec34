// http_head: reads the head of an HTTP/1.1 request (request line, headers, the
// empty line) and prints its parts, one a line; see http.h for the format.

#include <cstdio>
#include <string>

#include "engine/generated.h"
#include "engine/parser.h"
#include "examples/common/cli.h"
#include "examples/http/http.h"
#include "generated/line_parser.h"

namespace {

// Runs either kind of parser and turns the outcome into an exit status. A line out of order still
// matches the grammar and only stops the run through stopped(), so the reader's error is looked at
// once run_units has reported no failure of its own.
template <class P>
int read_head(const P& parser, const http::Reader& reader, const examples::Options& options,
              const examples::Usage& usage, std::string& out) {
  const int status = examples::run_units(
      parser, options, usage, out, [&reader] { return reader.stopped(); },
      [&reader](std::size_t head) {
        if (reader.head_ended()) std::printf("head %zu bytes\n", head);
      });
  if (status != 0 || reader.error().empty()) return status;
  // Flushed first so that the parts already printed come before the message when both streams go
  // to the same place.
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s: %s\n", usage.program, options.path.empty() ? "standard input" : options.path.c_str(),
               reader.error().c_str());
  return examples::kRejected;
}

}  // namespace

int main(int argc, char** argv) {
  const examples::Usage usage{"http_head", "the head of an HTTP/1.1 request",
                              "its method, target, version and headers, one a line, and its length"};
  const examples::Options options = examples::parse_options(argc, argv, usage);
  std::string out;
  // The grammar's handlers keep the reader's address and the reader keeps that of out, so both
  // must outlive the parser.
  http::Reader reader(&out);
  const auto parser =
      tabparse::make_parser([] { return true; }, [] { return false; }, http::line_grammar(reader), http::kDirect);
  if (options.generated)
    return read_head(tabparse::bind_generated<http::LineParser>(parser), reader, options, usage, out);
  return read_head(parser, reader, options, usage, out);
}
