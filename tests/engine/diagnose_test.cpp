// Diagnoses: the messages an author reads, and a diagnosis held to the parser's
// own runs: it accepts where the run accepts, stops where it stops, and expects
// exactly the symbols that, put in place of the one found, let a run go on. The
// same over every split of a text, and parse's count against the model's run.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/combinators.h"
#include "engine/parser.h"
#include "engine/diagnose.h"
#include "engine/error.h"
#include "engine/runner.h"
#include "tests/engine/piece_starts.h"
#include "tests/engine/run_cases.h"
#include "tests/engine/splits.h"
#include "tests/support/reference.h"

namespace tabparse {
namespace {

using testing::CallLog;
using testing::GrammarCase;

bool accept() { return true; }
bool reject() { return false; }

const Automaton& digits_then_semicolon() {
  static const Automaton g = seq(many1(range('0', '9')), chr(';'));
  return g;
}

struct MessageCase {
  const char* name;
  Automaton grammar;
  std::string text;
  std::string message;
};

TEST(Diagnose, Messages) {
  const Handler f([] {}, "f");
  const Automaton word_lines = seq(many(seq(many1(range('a', 'z')), chr('\n'))), chr('.'));
  const std::vector<MessageCase> cases = {
      {"a wrong byte after a repetition", digits_then_semicolon(), "12345678x",
       "line 1, column 9: found 'x', expected '0'..'9' or ';'"},
      {"the end of the text", digits_then_semicolon(), "", "line 1, column 1: found end of text, expected '0'..'9'"},
      {"lines count at LF", word_lines, "ab\ncd\n1", "line 3, column 1: found '1', expected '.' or 'a'..'z'"},
      // A line cut short ends the repetition, which gives nothing back: '.' may follow.
      {"a column counts bytes", word_lines, "ab\ncd7", "line 2, column 3: found '7', expected '\\n', '.' or 'a'..'z'"},
      {"NUL", chr('a'), std::string(1, '\0'), "line 1, column 1: found NUL, expected 'a'"},
      {"other bytes in hexadecimal", chr('\xe9'), "\x01", "line 1, column 1: found 0x01, expected 0xE9"},
      {"several alternatives", alt({chr('a'), chr('c'), chr('e')}), "x", "line 1, column 1: found 'x', expected 'a', 'c' or 'e'"},
      // At 'c' the run first calls f (a's failure) and then fails in b's row: from
      // the row it stood in, both 'a' and 'b' would have gone on.
      {"through a handler's step", seq(optional_else(chr('a'), f), chr('b')), "c",
       "line 1, column 1: found 'c', expected 'a' or 'b'"},
      {"nothing can follow", seq(chr('a'), range('b', 'a')), "ab", "line 1, column 2: found 'b', expected nothing"},
      {"anything can", seq(chr('a'), range(0, 255)), "a", "line 1, column 2: found end of text, expected any byte"},
      {"letters and punctuation apart", seq(chr('x'), alt(range('-', '.'), range('0', '['))), "x!",
       "line 1, column 2: found '!', expected '-', '.', '0'..'9', ':'..'@', 'A'..'Z' or '['"},
      {"the printable characters as one", seq(chr('x'), alt(chr('\t'), range(' ', 255))), "x\n",
       "line 1, column 2: found '\\n', expected '\\t', ' '..'~' or 0x7F..0xFF"},
      {"accepted before the end", chr('a'), "ab", "line 1, column 2: accepted, before 'b'"},
      {"accepted at the end", many(chr('a')), "aa", "line 1, column 3: accepted at end of text"},
  };
  for (const MessageCase& c : cases) {
    const auto parser = make_parser(accept, reject, c.grammar);
    const Diagnosis d = parser.diagnose(c.text);
    EXPECT_EQ(d.message(), c.message) << c.name;
    EXPECT_EQ(d.accepted, parser(c.text)) << c.name;
  }
}

TEST(Diagnose, Fields) {
  const auto parser = make_parser(accept, reject, digits_then_semicolon());
  Diagnosis want;
  want.accepted = false;
  want.offset = 3;
  want.found = 'x';
  want.expected = {{'0', '9'}, {';', ';'}};
  want.line = 1;
  want.column = 4;
  EXPECT_EQ(diagnose(parser, "123x;"), want);
  want.offset = 0;
  want.found = kEndOfInput;
  want.expected = {{'0', '9'}};
  want.column = 1;
  EXPECT_EQ(diagnose(parser, ""), want);
}

// For every text over each grammar's alphabet: the diagnosis accepts as the run
// does, stops where it stops, and expects a symbol exactly when a text with that
// symbol in place of the one found goes on.
TEST(Diagnose, AgreesWithTheRuns) {
  for (const GrammarCase& g : testing::grammar_cases()) {
    const CallLog calls;
    const Automaton grammar = g.build(calls);
    const auto parser = make_parser(accept, reject, grammar);
    std::string symbols(g.alphabet);
    symbols += "\x7f";  // a byte no grammar here reads
    auto run = [&](const std::string& text) {
      calls.log().clear();
      return parser.parse(text);
    };
    // Whether a run goes on past `position`: it consumes the symbol there, or
    // accepts at it.
    auto goes_on_at = [&](const std::string& text, std::size_t position) {
      const Ended<bool> ended = run(text);
      return ended.result || ended.consumed > position;
    };
    for (const std::string& text : testing::texts_over(g.alphabet, 3)) {
      const Ended<bool> ended = run(text);
      calls.log().clear();
      const Diagnosis d = diagnose(parser, text);
      ASSERT_TRUE(calls.log().empty()) << g.name << ": a diagnosis called a handler";
      ASSERT_EQ(d.accepted, ended.result) << g.name << " on " << text;
      ASSERT_EQ(d.offset, ended.consumed) << g.name << " on " << text;
      if (d.accepted) continue;
      ASSERT_EQ(d.found, symbol_at(text, d.offset)) << g.name;
      auto expects = [&](int symbol) {
        for (const auto& [lo, hi] : d.expected)
          if (lo <= symbol && symbol <= hi) return true;
        return false;
      };
      const std::string before = text.substr(0, d.offset);
      EXPECT_EQ(expects(kEndOfInput), goes_on_at(before, d.offset)) << g.name << " on " << text;
      for (char c : symbols)
        EXPECT_EQ(expects(static_cast<unsigned char>(c)), goes_on_at(before + c, d.offset))
            << g.name << " on " << text << " with " << c;
    }
  }
}

// Every split of a text gives the diagnosis of the whole, the accepting step that
// consumes a piece's last byte included (it is reported with the next piece).
TEST(DiagnosisRun, EverySplitDiagnosesAsTheWhole) {
  const std::vector<Automaton> grammars = {digits_then_semicolon(), seq(chr('a'), chr('\n')),
                                           many(seq(chr('a'), chr('b')))};
  for (const Automaton& grammar : grammars) {
    const auto parser = make_parser(accept, reject, grammar);
    for (const std::string& text : testing::texts_over("1;a\nbx", 3)) {
      const Diagnosis whole = diagnose(parser, text);
      for (const testing::Pieces& pieces : testing::splits_of(text)) {
        DiagnosisRun run(parser.compact_table());
        std::optional<Diagnosis> got;
        for (std::string_view piece : pieces)
          if ((got = run.feed(piece))) break;
        if (!got) got = run.finish();
        ASSERT_EQ(*got, whole) << text;
        EXPECT_THROW((void)run.feed("a"), RunEnded);
        EXPECT_THROW((void)run.finish(), RunEnded);
      }
    }
  }
}

// The place past a text: its lines end at LF, its columns count bytes, and the
// count holds over the blocks that it is made in (sixteen bytes, 4080 bytes).
TEST(Place, AfterCountsLinesAndColumns) {
  struct Case {
    std::string text;
    Place from;
    Place past;
  };
  auto lines_of = [](std::size_t count, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += std::string(length - 1, 'a') + '\n';
    return text;
  };
  const std::vector<Case> cases = {
      {"", {}, {}},
      {"", {7, 3, 2}, {7, 3, 2}},
      {"abc", {}, {3, 1, 4}},
      {"abc", {10, 2, 5}, {13, 2, 8}},
      {"ab\n", {10, 2, 5}, {13, 3, 1}},
      {"\n\nab\ncd", {}, {7, 4, 3}},
      {"\r\n\r", {}, {3, 2, 2}},
      {std::string(15, 'a') + "\n", {}, {16, 2, 1}},
      {std::string(16, 'a') + "\nb", {}, {18, 2, 2}},
      {std::string(4080, '\n'), {}, {4080, 4081, 1}},
      {std::string(4081, '\n'), {}, {4081, 4082, 1}},
      {lines_of(3000, 7) + "abc", {0, 1, 9}, {21003, 3001, 4}},
      {std::string(70000, 'x'), {5, 9, 9}, {70005, 9, 70009}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.from.after(c.text), c.past) << c.text.size() << " bytes";
    // In two pieces, cut anywhere, the places add up.
    for (std::size_t cut : {std::size_t{0}, c.text.size() / 3, c.text.size()}) {
      const std::string_view text(c.text);
      EXPECT_EQ(c.from.after(text.substr(0, cut)).after(text.substr(cut)), c.past) << c.text.size() << " bytes";
    }
  }
}

// A text that begins at a place in a longer one: offsets, lines and columns count
// on from there, whole and over every split, and a line or column of 0 is refused.
TEST(Diagnose, FromAPlace) {
  struct Case {
    const char* name;
    Automaton grammar;
    std::string text;
    Place from;
    std::string message;
    std::size_t offset;
  };
  const Automaton word_lines = seq(many(seq(many1(range('a', 'z')), chr('\n'))), chr('.'));
  const std::vector<Case> cases = {
      {"on the line it began", digits_then_semicolon(), "12x", {100, 3, 7},
       "line 3, column 9: found 'x', expected '0'..'9' or ';'", 102},
      {"at the place itself", digits_then_semicolon(), "", {8, 2, 4},
       "line 2, column 4: found end of text, expected '0'..'9'", 8},
      {"past the text's own lines", word_lines, "ab\ncd\n1", {10, 2, 5},
       "line 4, column 1: found '1', expected '.' or 'a'..'z'", 16},
      {"accepted", many(chr('a')), "aa", {5, 1, 3}, "line 1, column 5: accepted at end of text", 7},
      {"accepted before a byte", chr('a'), "ab", {40, 6, 1}, "line 6, column 2: accepted, before 'b'", 41},
      {"the start of a text of its own", digits_then_semicolon(), "1\n", {},
       "line 1, column 2: found '\\n', expected '0'..'9' or ';'", 1},
  };
  for (const Case& c : cases) {
    const auto parser = make_parser(accept, reject, c.grammar);
    const Diagnosis d = parser.diagnose(c.text, c.from);
    EXPECT_EQ(d.message(), c.message) << c.name;
    EXPECT_EQ(d.offset, c.offset) << c.name;
    // The symbols expected do not depend on where the text began.
    EXPECT_EQ(d.expected, diagnose(parser, c.text).expected) << c.name;
    for (const testing::Pieces& pieces : testing::splits_of(c.text)) {
      DiagnosisRun run(parser.compact_table(), c.from);
      std::optional<Diagnosis> got;
      for (std::string_view piece : pieces)
        if ((got = run.feed(piece))) break;
      if (!got) got = run.finish();
      ASSERT_EQ(*got, d) << c.name << " in " << pieces.size() << " pieces";
    }
  }
  const auto parser = make_parser(accept, reject, digits_then_semicolon());
  EXPECT_THROW((void)parser.diagnose("1", Place{0, 0, 1}), InvalidArgument);
  EXPECT_THROW((void)parser.diagnose("1", Place{0, 1, 0}), InvalidArgument);
  EXPECT_THROW(DiagnosisRun(parser.compact_table(), 0, Place{3, 0, 0}), InvalidArgument);
}

// A run in pieces tells the row it stood in at each piece's start, and a
// diagnosis from that row and place over the rest of the text is the diagnosis
// of the whole: every text of the test grammars in every split, over rows indexed
// by byte and by class.
TEST(DiagnosisRun, FromARunsRowAtEveryPiecesStart) {
  for (const GrammarCase& g : testing::grammar_cases()) {
    SCOPED_TRACE(g.name);
    const CallLog calls;
    const auto parser = make_parser(accept, reject, g.build(calls));
    for (const std::string& text : testing::texts_over(g.alphabet, 3))
      for (const testing::Pieces& pieces : testing::splits_of(text))
        testing::expect_diagnoses_from_starts(parser.compact_table(), pieces, testing::piece_starts(parser, pieces));
  }
  // A row outside the table, as a run over no rows tells.
  const auto small = make_parser(accept, reject, chr('a'));
  DiagnosisRun outside(small.compact_table(), 99, Place{});
  EXPECT_THROW((void)outside.feed("a"), IndexOutOfBounds);
}

// A long text fed in pieces of 1, 7 and 64 KiB: diagnosed only from the start of
// the piece in which the run failed, it gives the message of the whole text, with
// the bad byte at a piece's first byte, inside a later piece, and at the end.
TEST(DiagnosisRun, FromTheFailingPieceAsTheWhole) {
  const Automaton lines = seq(many(seq({many1(range('0', '9')), chr(';'), chr('\n')})), chr('.'));
  std::string good;
  for (int i = 0; i < 9000; ++i) good += "123456;\n";  // 8 bytes a line: 8192 lines fill 64 KiB
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {good.substr(0, 65536) + "x", "line 8193, column 1: found 'x', expected '.' or '0'..'9'"},
      {good + "1;\n12x", "line 9002, column 3: found 'x', expected '.', '0'..'9' or ';'"},
      {good + "12", "line 9001, column 3: found end of text, expected '.', '0'..'9' or ';'"},
  };
  const auto parser = make_parser(accept, reject, lines);
  for (const Case& c : cases) {
    ASSERT_EQ(parser.diagnose(c.text).message(), c.message);
    for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
      auto run = parser.start();
      Place place;
      std::optional<Diagnosis> got;
      for (std::size_t at = 0; !got && at < c.text.size(); at += size) {
        const std::string_view piece = std::string_view(c.text).substr(at, size);
        if (const auto ended = run.feed(piece)) {
          ASSERT_FALSE(ended->result);
          got = DiagnosisRun(parser.compact_table(), run.row(), place).feed(piece);
          ASSERT_TRUE(got.has_value());
        }
        place = place.after(piece);
      }
      if (!got) {
        ASSERT_FALSE(run.finish());
        got = DiagnosisRun(parser.compact_table(), run.row(), place).finish();
      }
      EXPECT_EQ(got->message(), c.message) << "pieces of " << size;
    }
  }
}

// parse's result and count are the model's run's, for grammars that stop early.
TEST(Parse, ConsumedIsWhereTheReferenceStops) {
  for (const GrammarCase& g : testing::grammar_cases()) {
    const CallLog calls;
    const Automaton grammar = g.build(calls);
    const auto parser = make_parser(accept, reject, grammar);
    for (const std::string& text : testing::texts_over(g.alphabet, 3)) {
      calls.log().clear();
      const testing::ReferenceResult ref = testing::reference_run(grammar, text);
      calls.log().clear();
      const Ended<bool> ended = parse(parser, text);
      EXPECT_EQ(ended.result, ref.outcome == testing::Outcome::Accept) << g.name << " on " << text;
      EXPECT_EQ(ended.consumed, ref.position) << g.name << " on " << text;
    }
  }
  int calls = 0;
  const auto counting = make_parser([&calls] { ++calls; }, [] {}, chr('a'));
  EXPECT_EQ(parse(counting, "ab").consumed, 1U);
  EXPECT_EQ(calls, 1);
}

// Tables made by hand: a step that consumes into the failure exit, a target that
// is no row, a cycle that consumes nothing.
TEST(Diagnose, HandMadeTables) {
  using testing::consume;
  using testing::stay;
  TransitionTable t = testing::blank_table(4, {});
  testing::set_row(t, 0, stay(2), {{'a', consume(3)}, {'b', consume(2)}, {'c', consume(9)}, {'d', stay(3)}});
  testing::set_row(t, 3, stay(3), {{'a', consume(1)}});
  const auto parser = Parser(accept, reject, t);

  const Diagnosis consumed_into_failure = diagnose(parser, "b");
  EXPECT_FALSE(consumed_into_failure.accepted);
  EXPECT_EQ(consumed_into_failure.offset, 0U);
  EXPECT_EQ(consumed_into_failure.found, 'b');
  // 'b' consumes into the failure exit and 'd' goes round a cycle; 'c' is read
  // before its target, no row, raises.
  EXPECT_EQ(consumed_into_failure.message(), "line 1, column 1: found 'b', expected 'a' or 'c'");
  EXPECT_THROW((void)diagnose(parser, "c"), IndexOutOfBounds);
  EXPECT_THROW((void)parser("c"), IndexOutOfBounds);
  EXPECT_THROW((void)diagnose(parser, "d"), MalformedGrammar);
  EXPECT_EQ(diagnose(parser, "aa").message(), "line 1, column 3: accepted at end of text");
}

// A symbol consumed into a target that is no row is read before the run raises,
// so it is expected: in a diagnosis of the whole text, in every split, and at the
// end of the text.
TEST(Diagnose, ExpectsASymbolConsumedOutOfTheTable) {
  using testing::consume;
  using testing::stay;
  TransitionTable t = testing::blank_table(3, {});
  testing::set_row(t, 0, stay(kRejectState), {{'a', consume(9)}});
  const auto parser = Parser(accept, reject, t);
  EXPECT_THROW((void)parser("a"), IndexOutOfBounds);
  for (const std::string text : {"b", "", "bc"}) {
    const std::string found = text.empty() ? "end of text" : "'b'";
    const std::string message = "line 1, column 1: found " + found + ", expected 'a'";
    EXPECT_EQ(diagnose(parser, text).message(), message);
    for (const testing::Pieces& pieces : testing::splits_of(text)) {
      DiagnosisRun run(parser.compact_table());
      std::optional<Diagnosis> got;
      for (std::string_view piece : pieces)
        if ((got = run.feed(piece))) break;
      if (!got) got = run.finish();
      EXPECT_EQ(got->message(), message) << text;
    }
  }
  EXPECT_EQ(expected_at(parser.compact_table(), 0), (std::vector<std::pair<int, int>>{{'a', 'a'}}));
}

}  // namespace
}  // namespace tabparse
