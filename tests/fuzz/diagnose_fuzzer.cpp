// Fuzzes diagnoses against the parser's own runs. An input is a grammar
// (combinators, or one time in eight a hand-made automaton) that make_parser
// compiles, and a few texts, each with points to cut it at.
//
// For each text, diagnose must say what the parser's runs do:
//   - accepted or not as the run over the whole text, at the bytes that parse()
//     reports consumed; `found` the symbol there, line and column counted from the
//     text, no expected symbols for an accepted run;
//   - rejected at `offset`: a run fed the text up to there goes on; from there,
//     every symbol in `expected` goes on (it is consumed, or the run accepts there)
//     and every other one, `found` among them, is rejected there. A hand-made table
//     may consume a symbol into the reject exit, or step outside the table; the
//     reference run tells whether the symbol was consumed then;
//   - where the run raises IndexOutOfBounds, so does diagnose;
//   - a DiagnosisRun fed the pieces gives the same diagnosis, inside the piece that
//     ends it, and refuses anything more with RunEnded; a copy taken between two
//     pieces goes on as the original does;
//   - so does a DiagnosisRun started, at the start of a piece, from the row that
//     the parser's run in pieces stood in there and the place of that start, which
//     Place::after counts over the pieces before it as the diagnosis counts bytes;
//   - a diagnosis from a place in a longer text is the same, its offset, line and
//     column counted on from there.
//   - with a name on every head that could carry one, the grammar compiles to the
//     same table, and its diagnoses are the same but for the parts they name, each
//     of which reads some of the expected bytes, none read by two, whole and in
//     pieces.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/diagnose.h"
#include "engine/error.h"
#include "engine/parser.h"
#include "engine/runner.h"
#include "engine/text/symbol.h"
#include "tests/fuzz/automaton_decoder.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/check.h"
#include "tests/fuzz/grammar_decoder.h"
#include "tests/fuzz/logged_handlers.h"
#include "tests/support/reference.h"

namespace {

using namespace tabparse;
using namespace tabparse::detail;
using namespace tabparse::fuzz;
using testing::Outcome;

constexpr int kMaxTexts = 3;
constexpr int kMaxCuts = 8;

auto make(const Automaton& a) {
  return make_parser([] { return Outcome::Accept; }, [] { return Outcome::Reject; }, a);
}
using FuzzParser = decltype(make(Automaton{}));
using Run = decltype(std::declval<const FuzzParser&>().start());

std::string show(const Diagnosis& d) { return d.message() + " (offset " + std::to_string(d.offset) + ")"; }

// Points to cut a text at, decoded before the text, whose length is not known yet.
std::vector<std::size_t> decode_points(ByteReader& in) {
  std::vector<std::size_t> points(static_cast<std::size_t>(in.below(kMaxCuts + 1)));
  for (std::size_t& point : points) {
    const std::size_t high = in.byte();  // read first: the operands of | are read in no set order
    point = high << 8 | in.byte();
  }
  return points;
}

// Where the pieces of a text of `length` bytes begin and end, as pieces_fuzzer
// cuts them: the points brought into 0..length, sorted, with 0 and length added.
std::vector<std::size_t> cuts_of(const std::vector<std::size_t>& points, std::size_t length) {
  std::vector<std::size_t> cuts{0, length};
  for (std::size_t point : points) cuts.push_back(point % (length + 1));
  std::sort(cuts.begin(), cuts.end());
  return cuts;
}

bool expects(const Diagnosis& d, int symbol) {
  for (const auto& [lo, hi] : d.expected)
    if (lo <= symbol && symbol <= hi) return true;
  return false;
}

void check_shape(const Diagnosis& d, std::string_view text) {
  if (d.offset > text.size()) fail("a diagnosis past the end of the text: " + show(d));
  if (d.found != symbol_at(text, d.offset)) fail("a diagnosis found another symbol than the text's: " + show(d));
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < d.offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  if (d.line != line || d.column != column) fail("a diagnosis at the wrong line or column: " + show(d));
  const std::string prefix = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
  if (d.message().rfind(prefix, 0) != 0) fail("a diagnosis message that does not start with its place: " + show(d));
  int last = -2;
  for (const auto& [lo, hi] : d.expected) {
    if (lo > hi || lo <= last || lo < 0 || hi > kEndOfInput) fail("expected symbols out of order: " + show(d));
    if (hi == kEndOfInput && lo != kEndOfInput) fail("the end of the text in a range with bytes: " + show(d));
    last = hi;
  }
  if (d.accepted && !d.expected.empty()) fail("an accepted run expects symbols: " + show(d));
}

// How a run that stood at `offset` took one more symbol: on (it consumed the
// symbol, or accepted there), or not (it was rejected there, a hand-made table
// perhaps consuming the symbol into the reject exit, or it stepped outside the
// table without consuming it, as its diagnosis does). A symbol that a hand-made
// table consumes on its way out of the table goes on: the run reads it, then
// raises, so its diagnosis expects it.
bool goes_on(const Run& before, int symbol, std::size_t offset, const Automaton& a,
                            std::string_view prefix, bool hand_made) {
  Run run = before;
  try {
    if (symbol == kEndOfInput) return run.finish() == Outcome::Accept;
    const char byte = static_cast<char>(symbol);
    const std::optional<Ended<Outcome>> ended = run.feed(std::string_view(&byte, 1));
    return !ended || ended->result == Outcome::Accept;
  } catch (const IndexOutOfBounds&) {
    if (!hand_made) fail("a well-formed grammar's run raised IndexOutOfBounds");
    if (symbol == kEndOfInput) return false;
    std::string text(prefix);
    text += static_cast<char>(symbol);
    if (testing::reference_run(a, text).position == offset) return false;
    return true;
  }
}

void check_candidates(const FuzzParser& parser, const Automaton& a, std::string_view text, const Diagnosis& d,
                      bool hand_made) {
  const std::string_view prefix = text.substr(0, d.offset);
  Run run = parser.start();
  try {
    if (auto ended = run.feed(prefix)) fail("a run fed the text before where it was rejected ended: " + show(d));
  } catch (const IndexOutOfBounds&) {
    fail("a run fed the text before where it was rejected raised: " + show(d));
  }
  for (int symbol = 0; symbol <= kEndOfInput; ++symbol) {
    const bool on = goes_on(run, symbol, d.offset, a, prefix, hand_made);
    const bool expected = expects(d, symbol);
    // At the end of the text a hand-made table may "consume" and go on to reject:
    // it still reads as expected there.
    if (hand_made && symbol == kEndOfInput && expected && !on) continue;
    if (on != expected)
      fail(describe_symbol(symbol) + (on ? " goes on but is not expected: " : " is expected but stops: ") + show(d));
  }
}

// The diagnosis of the text fed in pieces, from a DiagnosisRun, with a copy taken
// after piece `copy_at` that must finish as the original does.
void check_in_pieces(const CompactTable& table, std::string_view text, const std::vector<std::size_t>& cuts,
                     std::size_t copy_at, const Diagnosis& whole) {
  DiagnosisRun run(table);
  std::optional<DiagnosisRun> copy;
  std::optional<Diagnosis> got;
  std::size_t i = 0;
  for (; i + 1 < cuts.size() && !got; ++i) {
    if (i == copy_at) copy.emplace(run);
    got = run.feed(text.substr(cuts[i], cuts[i + 1] - cuts[i]));
    if (got && (got->offset < cuts[i] || got->offset > cuts[i + 1]))
      fail("a diagnosis in pieces ended outside the piece that reported it: " + show(*got));
  }
  if (!got) got = run.finish();
  if (*got != whole) fail("a diagnosis in pieces " + show(*got) + ", over the whole text " + show(whole));
  try {
    (void)run.finish();
    fail("a diagnosing run that has ended finished again");
  } catch (const RunEnded&) {
  }
  if (copy) {
    std::optional<Diagnosis> from_copy;
    for (std::size_t k = copy_at; k + 1 < cuts.size() && !from_copy; ++k)
      from_copy = copy->feed(text.substr(cuts[k], cuts[k + 1] - cuts[k]));
    if (!from_copy) from_copy = copy->finish();
    if (*from_copy != whole) fail("a copied diagnosing run " + show(*from_copy) + ", the original " + show(whole));
  }
}

// The parser's run fed the pieces before piece `from`: if it goes on to there, a
// DiagnosisRun from its row and place over the rest gives the whole text's
// diagnosis. And the place that Place::after counts is the one that the
// diagnosis counted for the same bytes.
void check_from_a_row(const FuzzParser& parser, std::string_view text, const std::vector<std::size_t>& cuts,
                      std::size_t from, const Diagnosis& whole) {
  auto run = parser.start();
  Place place;
  std::size_t i = 0;
  for (; i < from && i + 1 < cuts.size(); ++i) {
    const std::string_view piece = text.substr(cuts[i], cuts[i + 1] - cuts[i]);
    if (run.feed(piece)) return;
    place = place.after(piece);
  }
  DiagnosisRun diagnosis(parser.compact_table(), run.row(), place);
  std::optional<Diagnosis> got;
  for (; i + 1 < cuts.size() && !got; ++i) got = diagnosis.feed(text.substr(cuts[i], cuts[i + 1] - cuts[i]));
  if (!got) got = diagnosis.finish();
  if (*got != whole) fail("a diagnosis from a run's row " + show(*got) + ", over the whole text " + show(whole));
  const Place counted = Place{}.after(text.substr(0, whole.offset));
  if (counted != Place{whole.offset, whole.line, whole.column})
    fail("Place::after counts line " + std::to_string(counted.line) + ", column " + std::to_string(counted.column) +
         " where the diagnosis counts " + show(whole));
}

// The diagnosis from `at`, a place in a longer text: the whole one's, moved on.
void check_from_a_place(const FuzzParser& parser, std::string_view text, const Place& at, const Diagnosis& whole) {
  Diagnosis moved = whole;
  const Place place = at.after(text.substr(0, whole.offset));
  moved.offset = place.offset;
  moved.line = place.line;
  moved.column = place.column;
  const Diagnosis got = parser.diagnose(text, at);
  if (got != moved) fail("a diagnosis from a place " + show(got) + ", expected " + show(moved));
}

void check_text(const FuzzParser& parser, const Automaton& a, std::string_view text,
                const std::vector<std::size_t>& cuts, std::size_t copy_at, bool hand_made) {
  std::optional<Ended<Outcome>> ended;
  try {
    ended = parse(parser, text);
  } catch (const IndexOutOfBounds&) {
    if (!hand_made) fail("a well-formed grammar's run raised IndexOutOfBounds");
  }
  if (!ended) {
    try {
      (void)diagnose(parser, text);
      fail("the run raised IndexOutOfBounds, its diagnosis did not");
    } catch (const IndexOutOfBounds&) {
    }
    try {
      DiagnosisRun run(parser.compact_table());
      for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        if (run.feed(text.substr(cuts[i], cuts[i + 1] - cuts[i]))) fail("a diagnosis in pieces ended, the run raised");
      (void)run.finish();
      fail("the run raised IndexOutOfBounds, its diagnosis in pieces did not");
    } catch (const IndexOutOfBounds&) {
    }
    return;
  }
  const Diagnosis d = parser.diagnose(text);
  check_shape(d, text);
  if (d.accepted != (ended->result == Outcome::Accept))
    fail("the run " + std::string(ended->result == Outcome::Accept ? "accepted" : "rejected") + ", its diagnosis " +
         show(d));
  // A hand-made table may consume the symbol that it rejects at.
  const bool consumed_into_reject = hand_made && !d.accepted && ended->consumed == d.offset + 1;
  if (ended->consumed != d.offset && !consumed_into_reject)
    fail("the run ended after " + std::to_string(ended->consumed) + " bytes, its diagnosis " + show(d));
  if (!d.accepted) check_candidates(parser, a, text, d, hand_made);
  check_in_pieces(parser.compact_table(), text, cuts, copy_at, d);
  check_from_a_row(parser, text, cuts, copy_at, d);
  check_from_a_place(parser, text, Place{1000 + copy_at, 40 + copy_at, 1 + 3 * copy_at}, d);
}

// `a` with a name on every state that is a lone Epsilon, where named() puts one
// (exits and forwarding states inside parts among them): whichever parts carry
// names, nothing but the diagnoses' parts may change.
Automaton with_every_head_named(const Automaton& a) {
  Automaton named = a;
  for (std::size_t s = 0; s < named.size(); ++s)
    if (named[s].size() == 1 && std::holds_alternative<Epsilon>(named[s].front().label))
      named[s].front().label = Epsilon{std::make_shared<const std::string>("p" + std::to_string(s))};
  return named;
}

void check_parts(const Diagnosis& d) {
  std::vector<bool> read(kEndOfInput + 1, false);
  int last = -1;
  for (const RowPart& part : d.parts) {
    if (part.name.empty() || part.bytes.empty()) fail("a diagnosis names a part without a name or bytes: " + show(d));
    if (part.bytes.front().first <= last) fail("a diagnosis's parts out of order: " + show(d));
    last = part.bytes.front().first;
    for (const auto& [lo, hi] : part.bytes)
      for (int symbol = lo; symbol <= hi; ++symbol) {
        if (symbol < 0 || symbol >= kEndOfInput || !expects(d, symbol))
          fail("a part reads a symbol that is not expected: " + show(d));
        if (read[static_cast<std::size_t>(symbol)]) fail("two parts read one symbol: " + show(d));
        read[static_cast<std::size_t>(symbol)] = true;
      }
  }
}

void check_names(const FuzzParser& parser, const FuzzParser& named, std::string_view text,
                 const std::vector<std::size_t>& cuts) {
  std::optional<Diagnosis> plain;
  std::optional<Diagnosis> with_names;
  try {
    plain = parser.diagnose(text);
  } catch (const IndexOutOfBounds&) {
  }
  try {
    with_names = named.diagnose(text);
  } catch (const IndexOutOfBounds&) {
  }
  if (plain.has_value() != with_names.has_value()) fail("names changed whether a diagnosis raises");
  if (!plain) return;
  check_parts(*with_names);
  Diagnosis unnamed = *with_names;
  unnamed.parts.clear();
  if (unnamed != *plain) fail("names changed a diagnosis: " + show(*with_names) + ", without them " + show(*plain));
  check_in_pieces(named.compact_table(), text, cuts, cuts.size(), *with_names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const Recorders recorders = make_recorders();
  const bool hand_made = in.below(8) == 7;
  const Automaton a = hand_made ? decode_automaton(in, recorders) : GrammarDecoder(in, recorders).grammar();
  std::optional<FuzzParser> parser;
  try {
    parser.emplace(make(a));
  } catch (const MalformedGrammar&) {
    return 0;  // what the grammar fuzzer checks
  } catch (const IndexOutOfBounds&) {
    return 0;
  }
  std::optional<FuzzParser> named;
  try {
    named.emplace(make(with_every_head_named(a)));
  } catch (const Error&) {
    fail("names made a grammar that compiles fail to");
  }
  if (expand(named->compact_table()).rows != expand(parser->compact_table()).rows) fail("names changed the table");
  try {
    (void)expected_at(parser->compact_table(), parser->compact_table().rows());
    fail("expected_at took a row past the table");
  } catch (const IndexOutOfBounds&) {
  }
  const int count = 1 + in.below(kMaxTexts);
  for (int t = 0; t < count; ++t) {
    const std::vector<std::size_t> points = decode_points(in);
    const std::size_t copy_at = static_cast<std::size_t>(in.below(kMaxCuts + 2));
    const std::string text(t + 1 < count ? in.text(in.byte()) : in.rest());
    check_text(*parser, a, text, cuts_of(points, text.size()), copy_at, hand_made);
    check_names(*parser, *named, text, cuts_of(points, text.size()));
  }
  return 0;
}
