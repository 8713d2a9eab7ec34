#pragma once
// A format's two forms over one Reader: the Parser built at run time and the
// generated parser bound to it, and runs of either over a text whole or in pieces,
// giving what the Reader wrote and the error, as the program prints them.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/generated.h"
#include "engine/parser.h"
#include "examples/common/hand_result.h"
#include "examples/common/text_run.h"

namespace examples_test {

struct Outcome {
  std::string out;                   // what the handlers wrote
  std::optional<std::string> error;  // the error's message
  std::size_t end = 0;               // the bytes the run consumed
  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "{out \"" << o.out << "\", error \"" << o.error.value_or("none") << "\", end " << o.end << "}";
  }
};

inline bool accept() { return true; }
inline bool reject() { return false; }

// Grammar: Automaton(Reader&), the whole text's.
template <class Reader, class Code, class Direct>
class Forms {
 public:
  using Grammar = tabparse::Automaton (*)(Reader&);

  Forms(Grammar grammar, Direct direct)
      : reader_(&out_),
        parser_(tabparse::make_parser(accept, reject, grammar(reader_), direct)),
        generated_(tabparse::bind_generated<Code>(parser_)) {}

  Outcome whole(std::string_view text, bool generated = false) {
    auto over = [&](const auto& parser) { return examples::run_whole(parser, text); };
    return generated ? run(generated_, over) : run(parser_, over);
  }

  Outcome pieces(const std::vector<std::string_view>& pieces, bool generated = false) {
    auto feed = [&](const auto& parser) {
      examples::PieceRun run(parser);
      for (std::string_view piece : pieces)
        if (std::optional<examples::Ran> ended = run.feed(piece)) return *ended;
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

// `text` cut into pieces of `size` bytes, the last one shorter, as a program
// reads a file in pieces.
inline std::vector<std::string_view> pieces_of(std::string_view text, std::size_t size) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0; at < text.size(); at += size) pieces.push_back(text.substr(at, size));
  return pieces;
}

// What a run over a text must give: the handlers' output, the error's message (none
// for a text read), the bytes the run consumed.
struct Expected {
  std::string out;
  std::optional<std::string> error;
  std::size_t end;
};

// The text run whole by the Parser must give `expected`; whole by the generated
// parser, and in every split by either, exactly what that run gave.
template <class F>
void expect_everywhere(F& forms, std::string_view text, const Expected& expected) {
  const Outcome reference = forms.whole(text);
  EXPECT_EQ(reference.out, expected.out);
  EXPECT_EQ(reference.end, expected.end);
  EXPECT_EQ(reference.error, expected.error);
  EXPECT_EQ(forms.whole(text, true), reference) << "whole, generated";
  for (bool generated : {false, true}) {
    for (const auto& split : splits(text)) {
      const Outcome outcome = forms.pieces(split, generated);
      if (outcome != reference) {
        ADD_FAILURE() << "pieces " << split.front().size() << "+" << (split.size() > 1 ? split[1].size() : 0)
                      << "+... (" << split.size() << " pieces), generated " << generated << ": " << outcome
                      << ", whole: " << reference;
        return;
      }
    }
  }
}

// The format's loop written by hand makes the same calls, on a Reader of its own,
// as the Parser's run over `text`, reads it or not as the run does, and stops where
// the run stops.
template <class F, class Reader>
void expect_hand_loop_agrees(F& forms, examples::HandResult (*hand_parse)(std::string_view, Reader&),
                             std::string_view text) {
  std::string out;
  Reader reader(&out);
  const examples::HandResult hand = hand_parse(text, reader);
  const Outcome outcome = forms.whole(text);
  EXPECT_EQ(out, outcome.out);
  EXPECT_EQ(hand.ok, !outcome.error);
  EXPECT_EQ(hand.consumed, outcome.end);
}

}  // namespace examples_test
