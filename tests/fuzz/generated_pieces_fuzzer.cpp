// Fuzzes generated parsers fed in pieces: the code emitted for one grammar, as a
// small plan and as a large one, bound to its Parser. The first byte picks the
// form, the next ones the points to cut the text at, the rest is the text.
//
// What must agree, for the generated parser in pieces, the same generated parser
// over the whole text, and the Parser in pieces:
//   - the handler calls, in order, with their codes;
//   - the result of the continuation;
//   - for the two runs in pieces, whether the run ended inside a piece and the
//     bytes it had consumed then, and the row each stood in as each piece (and
//     finish) began;
// and parse(), diagnose() and a DiagnosisRun over the same pieces, through the
// bound parser, must say what the Parser's say; so must a DiagnosisRun from the
// row and place where the piece that ended each run began, over that piece.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/diagnose.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "generated/generated_pieces_large.h"
#include "generated/generated_pieces_small.h"
#include "tests/fuzz/check.h"
#include "tests/fuzz/generated_pieces_grammar.h"

namespace {

using generated_pieces::log;

struct Outcome {
  std::string calls;
  int result;
  std::optional<std::size_t> ended_at;  // bytes consumed, when the run ended inside a piece
  std::vector<std::size_t> rows;        // where the run stood as each piece, and finish, began
  tabparse::Diagnosis diagnosis;        // from the last of them, over the rest
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <class P>
Outcome in_pieces(const P& parser, std::string_view text, const std::vector<std::size_t>& cuts) {
  log().clear();
  auto run = parser.start();
  Outcome outcome{};
  tabparse::Place place;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const std::string_view piece = text.substr(cuts[i], cuts[i + 1] - cuts[i]);
    outcome.rows.push_back(run.row());
    if (auto ended = run.feed(piece)) {
      outcome.calls = log();
      outcome.result = ended->result;
      outcome.ended_at = ended->consumed;
      // A run that accepts at a piece's last byte is diagnosed at the next symbol.
      tabparse::DiagnosisRun diagnosis(parser.compact_table(), run.row(), place);
      std::optional<tabparse::Diagnosis> ended_diagnosis;
      for (std::size_t k = i; k + 1 < cuts.size() && !ended_diagnosis; ++k)
        ended_diagnosis = diagnosis.feed(text.substr(cuts[k], cuts[k + 1] - cuts[k]));
      outcome.diagnosis = ended_diagnosis ? *ended_diagnosis : diagnosis.finish();
      return outcome;
    }
    place = place.after(piece);
  }
  outcome.rows.push_back(run.row());
  outcome.result = run.finish();
  outcome.calls = log();
  outcome.diagnosis = tabparse::DiagnosisRun(parser.compact_table(), run.row(), place).finish();
  return outcome;
}

template <class Code>
void check(const tabparse::Parser<int (*)(), int (*)(), generated_pieces::Mark, generated_pieces::Take>& parser,
           std::string_view text, const std::vector<std::size_t>& cuts) {
  const auto generated = tabparse::bind_generated<Code>(parser);
  const Outcome by_parser = in_pieces(parser, text, cuts);
  const Outcome by_code = in_pieces(generated, text, cuts);
  if (!(by_code == by_parser))
    tabparse::fuzz::fail("the generated parser in pieces made '" + by_code.calls + "' -> " +
                         std::to_string(by_code.result) + ", the Parser in pieces '" + by_parser.calls + "' -> " +
                         std::to_string(by_parser.result) + " (or they stood in other rows)");
  log().clear();
  const int whole = generated(text);
  // A run that ended inside a piece read no further; over the whole text it ends
  // at the same place, with the same calls.
  if (log() != by_code.calls || whole != by_code.result)
    tabparse::fuzz::fail("the generated parser over the whole text made '" + log() + "' -> " + std::to_string(whole) +
                         ", in pieces '" + by_code.calls + "' -> " + std::to_string(by_code.result));

  const tabparse::Ended<int> parsed = generated.parse(text);
  const tabparse::Ended<int> by_parser_whole = parser.parse(text);
  if (parsed.result != by_parser_whole.result || parsed.consumed != by_parser_whole.consumed)
    tabparse::fuzz::fail("parse() through the generated code stopped after " + std::to_string(parsed.consumed) +
                         " bytes, through the Parser after " + std::to_string(by_parser_whole.consumed));
  const tabparse::Diagnosis diagnosis = generated.diagnose(text);
  if (diagnosis != parser.diagnose(text)) tabparse::fuzz::fail("the bound parser's diagnosis differs from the Parser's");
  if (diagnosis.accepted != (parsed.result == 1) || diagnosis.offset != parsed.consumed)
    tabparse::fuzz::fail("parse() stopped after " + std::to_string(parsed.consumed) + " bytes, the diagnosis says " +
                         diagnosis.message());
  tabparse::DiagnosisRun run(generated.compact_table());
  std::optional<tabparse::Diagnosis> in_pieces;
  for (std::size_t i = 0; i + 1 < cuts.size() && !in_pieces; ++i)
    in_pieces = run.feed(text.substr(cuts[i], cuts[i + 1] - cuts[i]));
  if (!in_pieces) in_pieces = run.finish();
  if (*in_pieces != diagnosis) tabparse::fuzz::fail("a diagnosis in pieces differs from the whole text's");
  if (by_code.diagnosis != diagnosis)
    tabparse::fuzz::fail("a diagnosis from the run's row " + by_code.diagnosis.message() + ", over the whole text " +
                         diagnosis.message());
}

int success() { return 1; }
int failure() { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto parser =
      tabparse::make_parser(&success, &failure, generated_pieces::grammar(), generated_pieces::Direct{});
  if (size < 2) return 0;
  const bool large = (data[0] & 1) != 0;
  const std::size_t points = data[1] % 9;
  if (size < 2 + points) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2 + points, size - 2 - points);
  std::vector<std::size_t> cuts{0, text.size()};
  for (std::size_t i = 0; i < points; ++i) cuts.push_back(data[2 + i] % (text.size() + 1));
  std::sort(cuts.begin(), cuts.end());
  if (large)
    check<generated_pieces::LargeForm>(parser, text, cuts);
  else
    check<generated_pieces::SmallForm>(parser, text, cuts);
  return 0;
}
