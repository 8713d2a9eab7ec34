// Fuzzes the examples' grammars (examples/records, csv, http) against the loops
// written by hand for the same jobs. The first byte picks the format, the next
// ones the points to cut the text at, the rest is the text.
//
// A run over the whole text (examples/common/text_run.h), by the Parser and by the
// generated parser bound to it, whole and in pieces, must give the same: what the
// handlers wrote, the error's message, the bytes the run consumed. The format's
// hand loop, on a Reader of its own, must write the same, succeed exactly when the
// runs do, and stop where they stop.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/generated.h"
#include "engine/parser.h"
#include "examples/common/hand_result.h"
#include "examples/common/text_run.h"
#include "examples/csv/csv.h"
#include "examples/http/http.h"
#include "examples/records/records.h"
#include "generated/csv_parser.h"
#include "generated/head_parser.h"
#include "generated/records_parser.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/check.h"

namespace {

using tabparse::fuzz::fail;

struct Outcome {
  std::string out;                   // what the handlers wrote
  std::optional<std::string> error;  // the error's message
  std::size_t end = 0;               // the bytes the run consumed
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::string show(const Outcome& o) {
  return "{out \"" + o.out + "\", error \"" + o.error.value_or("none") + "\", end " + std::to_string(o.end) + "}";
}

bool accept() { return true; }
bool reject() { return false; }

// A format's Parser and its generated parser over one Reader, as the program
// builds them.
template <class Reader, class Code, class Direct>
class Forms {
 public:
  using Grammar = tabparse::Automaton (*)(Reader&);

  Forms(Grammar grammar, Direct direct)
      : reader_(&out_),
        parser_(tabparse::make_parser(accept, reject, grammar(reader_), direct)),
        generated_(tabparse::bind_generated<Code>(parser_)) {}
  Forms(const Forms&) = delete;  // the handlers point at reader_
  Forms& operator=(const Forms&) = delete;

  Outcome whole(std::string_view text, bool generated) {
    auto over = [&](const auto& parser) { return examples::run_whole(parser, text); };
    return generated ? run(generated_, over) : run(parser_, over);
  }

  Outcome pieces(std::string_view text, const std::vector<std::size_t>& cuts, bool generated) {
    auto feed = [&](const auto& parser) {
      examples::PieceRun run(parser);
      for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        if (std::optional<examples::Ran> ended = run.feed(text.substr(cuts[i], cuts[i + 1] - cuts[i]))) return *ended;
      return run.finish();
    };
    return generated ? run(generated_, feed) : run(parser_, feed);
  }

 private:
  template <class P, class Run>
  Outcome run(const P& parser, Run run_over) {
    out_.clear();
    reader_ = Reader(&out_);
    const examples::Ran ran = run_over(parser);
    return Outcome{out_, ran.error, ran.consumed};
  }

  std::string out_;
  Reader reader_;
  decltype(tabparse::make_parser(accept, reject, std::declval<tabparse::Automaton>(), std::declval<Direct>())) parser_;
  decltype(tabparse::bind_generated<Code>(parser_)) generated_;
};

template <class F, class Reader>
void check(F& forms, examples::HandResult (*hand_parse)(std::string_view, Reader&), std::string_view text,
           const std::vector<std::size_t>& cuts) {
  const Outcome reference = forms.whole(text, false);
  const Outcome generated = forms.whole(text, true);
  if (generated != reference) fail("generated, whole: " + show(generated) + "; the Parser " + show(reference));
  for (bool form : {false, true}) {
    const Outcome pieces = forms.pieces(text, cuts, form);
    if (pieces != reference)
      fail(std::string(form ? "generated" : "the Parser") + " in " + std::to_string(cuts.size() - 1) +
           " pieces: " + show(pieces) + "; whole " + show(reference));
  }
  std::string out;
  Reader reader(&out);
  const examples::HandResult hand = hand_parse(text, reader);
  if (out != reference.out) fail("the hand loop wrote \"" + out + "\"; the runs " + show(reference));
  if (hand.ok != !reference.error)
    fail(std::string("the hand loop ") + (hand.ok ? "read the text" : "stopped") + "; the runs " + show(reference));
  if (hand.consumed != reference.end)
    fail("the hand loop read " + std::to_string(hand.consumed) + " bytes; the runs " + show(reference));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Forms<records::Reader, records::RecordsParser, std::remove_const_t<decltype(records::kDirect)>> records_forms(
      &records::records_grammar, records::kDirect);
  static Forms<csv::Reader, csv::CsvParser, std::remove_const_t<decltype(csv::kDirect)>> csv_forms(&csv::csv_grammar,
                                                                                                   csv::kDirect);
  static Forms<http::Reader, http::HeadParser, std::remove_const_t<decltype(http::kDirect)>> http_forms(
      &http::head_grammar, http::kDirect);

  tabparse::fuzz::ByteReader in(data, size);
  const int format = in.below(3);
  std::vector<std::size_t> points(static_cast<std::size_t>(in.below(9)));
  for (std::size_t& point : points) {
    const std::size_t high = in.byte();
    point = high << 8 | in.byte();
  }
  const std::string text(in.rest());
  std::vector<std::size_t> cuts{0, text.size()};
  for (std::size_t point : points) cuts.push_back(point % (text.size() + 1));
  std::sort(cuts.begin(), cuts.end());

  if (format == 0)
    check(records_forms, &records::hand_parse, text, cuts);
  else if (format == 1)
    check(csv_forms, &csv::hand_parse, text, cuts);
  else
    check(http_forms, &http::hand_parse, text, cuts);
  return 0;
}
