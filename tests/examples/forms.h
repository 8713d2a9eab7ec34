#pragma once
// A format's two forms over one Reader: the Parser built at run time and the
// generated parser bound to it, and runs of either over a text whole or in pieces,
// giving what the Reader wrote and the first error, as the program prints them.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/generated.h"
#include "engine/parser.h"
#include "examples/common/hand_result.h"
#include "examples/common/units.h"

namespace examples_test {

struct Outcome {
  std::string out;                   // what the handlers wrote
  std::optional<std::string> error;  // the first error's message
  std::size_t end = 0;               // where the units ended: the bytes read
  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "{out \"" << o.out << "\", error \"" << o.error.value_or("none") << "\", end " << o.end << "}";
  }
};

inline bool accept() { return true; }
inline bool reject() { return false; }

// Grammar: Automaton(Reader&). Stop: what, asked of the Reader, says that no unit
// follows (nothing for a text that may end after any unit); Check: the Reader's own
// error, if any, once the units are read.
template <class Reader, class Code, class Direct>
class Forms {
 public:
  using Grammar = tabparse::Automaton (*)(Reader&);

  Forms(Grammar grammar, Direct direct, std::function<bool(const Reader&)> stop = {},
        std::function<std::string(const Reader&)> check = {})
      : reader_(&out_),
        parser_(tabparse::make_parser(accept, reject, grammar(reader_), direct)),
        generated_(tabparse::bind_generated<Code>(parser_)),
        stop_(std::move(stop)),
        check_(std::move(check)) {}

  Outcome whole(std::string_view text, bool generated = false) {
    return generated ? run(generated_, [&](auto& units) { return units.whole(text); })
                     : run(parser_, [&](auto& units) { return units.whole(text); });
  }

  // `held`: the bytes of a unit that the runs copy before they diagnose it as it
  // arrives (examples::UnitRuns).
  Outcome pieces(const std::vector<std::string_view>& pieces, bool generated = false,
                 std::size_t held = examples::kHeldUnitBytes) {
    auto feed = [&](auto& units) -> std::optional<std::string> {
      for (std::string_view piece : pieces)
        if (auto error = units.feed(piece)) return error;
      return units.finish();
    };
    return generated ? run(generated_, feed, held) : run(parser_, feed, held);
  }

 private:
  template <class P, class Feed>
  Outcome run(const P& parser, Feed feed, std::size_t held = examples::kHeldUnitBytes) {
    out_.clear();
    reader_ = Reader(&out_);
    std::function<bool()> done;
    if (stop_) done = [this] { return stop_(reader_); };
    examples::UnitRuns units(parser, done, held);
    Outcome outcome;
    outcome.error = feed(units);
    if (!outcome.error && check_ && !check_(reader_).empty()) outcome.error = check_(reader_);
    outcome.out = out_;
    outcome.end = units.offset();
    return outcome;
  }

  std::string out_;
  Reader reader_;
  decltype(tabparse::make_parser(accept, reject, std::declval<tabparse::Automaton>(), std::declval<Direct>())) parser_;
  decltype(tabparse::bind_generated<Code>(parser_)) generated_;
  std::function<bool(const Reader&)> stop_;
  std::function<std::string(const Reader&)> check_;
};

// Every way of cutting `text` into up to three pieces, empty pieces among them,
// and into pieces of one byte.
inline std::vector<std::vector<std::string_view>> splits(std::string_view text) {
  std::vector<std::vector<std::string_view>> all;
  for (std::size_t a = 0; a <= text.size(); ++a)
    for (std::size_t b = a; b <= text.size(); ++b)
      all.push_back({text.substr(0, a), text.substr(a, b - a), text.substr(b)});
  std::vector<std::string_view> bytes;
  for (std::size_t i = 0; i < text.size(); ++i) bytes.push_back(text.substr(i, 1));
  all.push_back(bytes);
  return all;
}

// What a run over a text must give: the handlers' output, the error's message (none
// for a text read), the bytes read.
struct Expected {
  std::string out;
  std::optional<std::string> error;
  std::size_t end;
};

// The text run whole by the Parser must give `expected`; whole by the generated
// parser, and in every split by either, exactly what that run gave: with units
// copied for their message, diagnosed as they arrive, and copied until they grow
// past two bytes.
template <class F>
void expect_everywhere(F& forms, std::string_view text, const Expected& expected) {
  const Outcome reference = forms.whole(text);
  EXPECT_EQ(reference.out, expected.out);
  EXPECT_EQ(reference.end, expected.end);
  EXPECT_EQ(reference.error, expected.error);
  EXPECT_EQ(forms.whole(text, true), reference) << "whole, generated";
  for (bool generated : {false, true}) {
    for (std::size_t held : {examples::kHeldUnitBytes, std::size_t{0}, std::size_t{2}}) {
      for (const auto& split : splits(text)) {
        const Outcome outcome = forms.pieces(split, generated, held);
        if (outcome != reference) {
          ADD_FAILURE() << "pieces " << split.front().size() << "+" << (split.size() > 1 ? split[1].size() : 0)
                        << "+... (" << split.size() << " pieces), generated " << generated << ", held " << held << ": "
                        << outcome << ", whole: " << reference;
          return;
        }
      }
    }
  }
}

// The format's loop written by hand makes the same calls, on a Reader of its own,
// as the Parser's runs over `text`, and stops at the same unit; it ends where they
// end too, or, with `end_when_rejected` false, only for a text it reads through.
template <class F, class Reader>
void expect_hand_loop_agrees(F& forms, examples::HandResult (*hand_parse)(std::string_view, Reader&),
                             std::string_view text, bool end_when_rejected = true) {
  std::string out;
  Reader reader(&out);
  const examples::HandResult hand = hand_parse(text, reader);
  const Outcome outcome = forms.whole(text);
  EXPECT_EQ(out, outcome.out);
  EXPECT_EQ(hand.ok, !outcome.error);
  if (hand.ok || end_when_rejected) {
    EXPECT_EQ(hand.consumed, outcome.end);
  }
}

}  // namespace examples_test
