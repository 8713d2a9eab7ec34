// Fuzzes runs in pieces against one run over the whole text. An input is either a
// grammar (combinators, or one time in eight a hand-made automaton) with a few
// texts, or a line of the benchmark's `numbers`; each text is cut at decoded
// points, with empty pieces where two points meet, and fed to a fresh run.
//
// What must agree with the parser called once on the whole text:
//   - the handler calls, in order, with their codes (or, for numbers, the total,
//     bit for bit, with the handlers called directly);
//   - the ending: the same continuation, or IndexOutOfBounds after the same calls;
//   - where the run stopped: a run that ends in a piece reports the bytes consumed
//     in all, which must be the reference's position (for grammars) and be the
//     same however the text is cut;
// and a run that has ended, however, refuses another piece with RunEnded.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error.h"
#include "engine/parser.h"
#include "numbers/number_grammar.h"
#include "tests/fuzz/automaton_decoder.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/check.h"
#include "tests/fuzz/grammar_decoder.h"
#include "tests/fuzz/logged_handlers.h"
#include "tests/support/reference.h"

namespace {

using namespace tabparse;
using namespace tabparse::fuzz;
using testing::Outcome;

constexpr int kMaxTexts = 3;
constexpr int kMaxCuts = 12;

// Points to cut a text at, decoded before the text, whose length is not known yet.
std::vector<std::size_t> decode_points(ByteReader& in) {
  std::vector<std::size_t> points(static_cast<std::size_t>(in.below(kMaxCuts + 1)));
  for (std::size_t& point : points) {
    const std::size_t high = in.byte();  // read first: the operands of | are read in no set order
    point = high << 8 | in.byte();
  }
  return points;
}

// Where the pieces of a text of `length` bytes begin and end: the points brought
// into 0..length, sorted, with 0 and length added. Equal points make empty pieces.
std::vector<std::size_t> cuts_of(const std::vector<std::size_t>& points, std::size_t length) {
  std::vector<std::size_t> cuts{0, length};
  for (std::size_t point : points) cuts.push_back(point % (length + 1));
  std::sort(cuts.begin(), cuts.end());
  return cuts;
}

struct Ending {
  Outcome outcome;
  std::optional<std::size_t> consumed;  // known when the run ended inside a piece
};

// Feeds text[cuts[i], cuts[i + 1]) in turn, then finishes, to a fresh run.
template <class P, class Decide>
Ending run_in_pieces(const P& parser, std::string_view text, const std::vector<std::size_t>& cuts, Decide decide) {
  auto run = parser.start();
  Ending ending{Outcome::OutOfBounds, std::nullopt};
  try {
    for (std::size_t i = 0; i + 1 < cuts.size() && !ending.consumed; ++i) {
      const std::string_view piece = text.substr(cuts[i], cuts[i + 1] - cuts[i]);
      if (auto ended = run.feed(piece)) {
        if (ended->consumed > cuts[i + 1] || ended->consumed < cuts[i]) fail("a run ended outside its piece");
        ending = {decide(ended->result), ended->consumed};
      }
    }
    if (!ending.consumed) {
      if (run.consumed() != text.size()) fail("a run going on has not consumed all it was fed");
      ending.outcome = decide(run.finish());
    }
  } catch (const IndexOutOfBounds&) {
  }
  expect(run.ended(), "a run that reached its end does not say so");
  try {
    (void)run.feed("a");
    fail("a run that has ended took another piece");
  } catch (const RunEnded&) {
  }
  return ending;
}

auto make(const Automaton& a) {
  return make_parser([] { return Outcome::Accept; }, [] { return Outcome::Reject; }, a);
}

void check_grammar(ByteReader& in) {
  const Recorders recorders = make_recorders();
  const bool hand_made = in.below(8) == 7;
  const Automaton a = hand_made ? decode_automaton(in, recorders) : GrammarDecoder(in, recorders).grammar();
  std::optional<decltype(make(a))> parser;
  try {
    parser.emplace(make(a));
  } catch (const MalformedGrammar&) {
    return;  // what the grammar fuzzer checks
  } catch (const IndexOutOfBounds&) {
    return;
  }
  Trace& trace = recorders.log.log();
  const int count = 1 + in.below(kMaxTexts);
  for (int t = 0; t < count; ++t) {
    const std::vector<std::size_t> points = decode_points(in);
    const std::string text(t + 1 < count ? in.text(in.byte()) : in.rest());
    const std::vector<std::size_t> cuts = cuts_of(points, text.size());

    trace.clear();
    Outcome whole = Outcome::OutOfBounds;
    try {
      whole = (*parser)(text);
    } catch (const IndexOutOfBounds&) {
    }
    const Trace whole_trace = trace;
    const testing::ReferenceResult ref = testing::reference_run(a, text);

    trace.clear();
    const Ending pieces = run_in_pieces(*parser, text, cuts, [](Outcome o) { return o; });
    if (pieces.outcome != whole) fail("a run in pieces ended otherwise than the whole run");
    if (trace != whole_trace) fail("a run in pieces called otherwise than the whole run");
    if (whole != Outcome::OutOfBounds) {
      const std::size_t stopped = pieces.consumed.value_or(text.size());
      if (stopped != ref.position) fail("a run in pieces stopped elsewhere than the reference");
    }
  }
}

void check_numbers(ByteReader& in) {
  static const auto direct = make_parser([] { return numbers_bench::total; }, [] { return -1.0; },
                                         numbers_bench::numbers(), numbers_bench::kDirect);
  const std::vector<std::size_t> points = decode_points(in);
  const std::string line(in.rest());
  const std::vector<std::size_t> cuts = cuts_of(points, line.size());

  const double whole = direct(line);
  std::size_t whole_stop = line.size();
  {
    auto run = direct.start();
    if (auto ended = run.feed(line)) whole_stop = ended->consumed;
  }
  double total = 0;
  const Ending pieces = run_in_pieces(direct, line, cuts, [&total](double t) {
    total = t;
    return Outcome::Accept;
  });
  if (pieces.outcome != Outcome::Accept) fail("a run of numbers in pieces did not succeed");
  if (std::bit_cast<std::uint64_t>(total) != std::bit_cast<std::uint64_t>(whole))
    fail("a run of numbers in pieces summed otherwise than the whole run");
  if (pieces.consumed.value_or(line.size()) != whole_stop) fail("a run of numbers in pieces stopped elsewhere");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  if (in.below(4) == 0)
    check_numbers(in);
  else
    check_grammar(in);
  return 0;
}
