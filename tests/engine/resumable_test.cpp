// A Parser's run fed in pieces, as a caller sees it: where a run that ends early
// stopped, the results of every kind of continuation, and the refusal of a run
// that has ended (the benchmark's grammar in pieces: tests/numbers/forms_test.cpp).
// That the calls and endings match one run over the whole text, for every split,
// is checked with the Program's tests (run/program_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/combinators.h"
#include "engine/error.h"
#include "engine/parser.h"
#include "engine/resumable.h"
#include "engine/tables.h"
#include "tests/engine/splits.h"
#include "tests/support/reference.h"
#include "tests/support/texts.h"

namespace tabparse {
namespace {

bool accept() { return true; }
bool reject() { return false; }

// The bytes consumed in all, reported by feed or counted at finish, are where the
// model's own run stops: grammars that accept or reject before the end of a text.
TEST(ResumableRun, ConsumedIsWhereTheReferenceStops) {
  const std::vector<Automaton> grammars = {
      many(seq(chr('a'), chr('b'))),                                   // accepts at the first item it cannot read
      seq(many1(chr('a')), chr('b')),                                  // rejects at the first wrong symbol
      many(alt(seq(chr('a'), chr('a')), then_do(chr('b'), Handler([] {})))),
      seq(optional_else(chr('-'), Handler([] {})), many1(range('a', 'b'))),
  };
  for (std::size_t g = 0; g < grammars.size(); ++g) {
    const auto parser = make_parser(accept, reject, grammars[g]);
    for (const std::string& text : testing::texts_over("ab-", 4)) {
      const testing::ReferenceResult ref = testing::reference_run(grammars[g], text);
      for (const testing::Pieces& pieces : testing::splits_of(text)) {
        testing::PieceEnd end;
        const bool accepted = testing::run_in_pieces(parser, pieces, end);
        ASSERT_EQ(accepted, ref.outcome == testing::Outcome::Accept) << "grammar " << g << ", text '" << text << "'";
        ASSERT_EQ(end.consumed, ref.position) << "grammar " << g << ", text '" << text << "'";
      }
    }
  }
}

// A run shares what its parser built: moving the parser away, assigning another
// over it or destroying it while the run goes on changes nothing for the run, over
// rows indexed by byte (a small table) and by class (a large one) alike.
TEST(ResumableRun, OutlivesItsParser) {
  int digits = 0;
  const CharHandler count([&digits](int) { ++digits; }, "count");
  const Automaton number = seq(many1(range_with('0', '9', count)), chr(';'));
  const Automaton word = seq(chr('x'), chr('y'));
  std::vector<Automaton> words(60, word);
  words.push_back(number);
  const std::vector<Automaton> grammars = {many(alt(word, number)), many(alt(words))};
  const std::string first = "12;xy3";
  const std::string second = "4;xy56;";
  using P = Parser<bool (*)(), bool (*)()>;
  enum Change { kMoved, kAssigned, kDestroyed };
  for (std::size_t g = 0; g < grammars.size(); ++g) {
    const P whole = make_parser(accept, reject, grammars[g]);
    EXPECT_EQ(whole.program().width() == kRowWidth, g == 0) << "grammar " << g << ": rows indexed by byte";
    digits = 0;
    const bool expected = whole(first + second);
    const int expected_digits = digits;
    for (const Change change : {kMoved, kAssigned, kDestroyed}) {
      SCOPED_TRACE(::testing::Message() << "grammar " << g << ", change " << change);
      std::optional<P> parser = make_parser(accept, reject, grammars[g]);
      std::optional<P> moved_to;
      digits = 0;
      auto run = parser->start();
      const auto ended = run.feed(first);
      ASSERT_FALSE(ended.has_value());
      if (change == kMoved) moved_to.emplace(std::move(*parser));
      if (change == kAssigned) *parser = make_parser(accept, reject, chr('z'));
      if (change == kDestroyed) parser.reset();
      const auto rest = run.feed(second);
      EXPECT_EQ(rest.has_value() ? rest->result : run.finish(), expected);
      EXPECT_EQ(digits, expected_digits);
      EXPECT_EQ(run.consumed(), rest.has_value() ? rest->consumed : first.size() + second.size());
    }
  }
}

// A fault belongs to the feed that reads its byte: a step at the last byte of a
// piece raises in that piece's feed, and nothing of that piece counts as consumed.
TEST(ResumableRun, AFaultAtThePiecesLastByteRaisesInItsFeed) {
  TransitionTable table;
  table.rows.resize(4);
  for (Row& row : table.rows) row.fill(Step{Move::Stay, kRejectState, nullptr});
  table.rows[0][static_cast<std::size_t>('a')] = Step{Move::Consume, 3, nullptr};
  table.rows[3][static_cast<std::size_t>('b')] = Step{Move::Consume, 99, nullptr};  // not a row
  const Parser<bool (*)(), bool (*)()> parser(accept, reject, table);
  auto whole_piece = parser.start();
  EXPECT_THROW((void)whole_piece.feed("ab"), IndexOutOfBounds);
  EXPECT_EQ(whole_piece.consumed(), 0u);
  auto split = parser.start();
  EXPECT_FALSE(split.feed("a").has_value());
  EXPECT_THROW((void)split.feed("b"), IndexOutOfBounds);
  EXPECT_EQ(split.consumed(), 1u);
}

// The example of the README and engine/resumable.h, as written there.
TEST(ResumableRun, ReadmeExample) {
  int digits = 0;
  CharHandler count([&digits](int) { ++digits; }, "count");
  const Automaton number = many1(range_with('0', '9', count));
  auto parser = make_parser([] { return true; }, [] { return false; }, seq(number, chr(';')));

  std::optional<bool> ok;
  std::size_t consumed = 0;
  auto run = parser.start();
  for (std::string_view piece : {"12", "", "3;", "rest"}) {
    if (auto ended = run.feed(piece)) {  // the grammar ended inside this piece
      ok = ended->result;
      consumed = ended->consumed;
      break;
    }
  }
  if (!ok) ok = run.finish();  // the end of the text
  EXPECT_TRUE(*ok);
  EXPECT_EQ(consumed, 4u);
  EXPECT_EQ(digits, 3);
}

// A continuation's result reaches the caller whatever its type: nothing, a value
// that cannot be copied, or a reference.
TEST(ResumableRun, ContinuationResultsOfEveryKind) {
  const Automaton a_then_bs = seq(chr('a'), many(chr('b')));
  {
    int calls = 0;
    const auto parser = make_parser([&calls] { ++calls; }, [&calls] { calls += 10; }, a_then_bs);
    auto run = parser.start();
    EXPECT_FALSE(run.feed("ab").has_value());
    const std::optional<Ended<void>> ended = run.feed("bx");
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->consumed, 3u);
    EXPECT_EQ(calls, 1);
    auto rejected = parser.start();
    EXPECT_TRUE(rejected.feed("x").has_value());
    EXPECT_EQ(calls, 11);
    auto finished = parser.start();
    EXPECT_FALSE(finished.feed("a").has_value());
    finished.finish();
    EXPECT_EQ(calls, 12);
  }
  {
    const auto parser =
        make_parser([] { return std::make_unique<int>(1); }, [] { return std::make_unique<int>(2); }, a_then_bs);
    auto run = parser.start();
    auto ended = run.feed("c");
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(*ended->result, 2);
  }
  {
    static const std::string yes = "yes";
    static const std::string no = "no";
    const auto parser = make_parser([]() -> const std::string& { return yes; },
                                    []() -> const std::string& { return no; }, a_then_bs);
    auto run = parser.start();
    EXPECT_FALSE(run.feed("a").has_value());
    EXPECT_FALSE(run.feed("b").has_value());
    EXPECT_EQ(&run.finish(), &yes);
  }
}

struct Boom : std::runtime_error {
  Boom() : std::runtime_error("boom") {}
};

// Once a run has ended, by an exit in a piece, by finish or by an error from a
// handler or from the table, feed and finish refuse it with a typed error, and
// nothing is called.
TEST(ResumableRun, AnEndedRunRefusesToGoOn) {
  int calls = 0;
  const CharHandler counted([&calls](int code) {
    ++calls;
    if (code == 'x') throw Boom();
  });
  const auto parser = make_parser(accept, reject, many(range_with('a', 'z', counted)));

  auto at_exit = parser.start();
  ASSERT_TRUE(at_exit.feed("ab.cd").has_value());
  try {
    (void)at_exit.feed("ab");
    ADD_FAILURE() << "an ended run was fed";
  } catch (const RunEnded& e) {
    EXPECT_STREQ(e.what(), "Invalid_argument(\"feed: the run has ended\")");
  }
  try {
    at_exit.finish();
    ADD_FAILURE() << "an ended run was finished";
  } catch (const RunEnded& e) {
    EXPECT_STREQ(e.what(), "Invalid_argument(\"finish: the run has ended\")");
  }
  EXPECT_EQ(calls, 2);

  auto finished = parser.start();
  EXPECT_TRUE(finished.finish());
  EXPECT_THROW((void)finished.feed(""), RunEnded);

  calls = 0;
  auto thrown = parser.start();
  EXPECT_THROW((void)thrown.feed("abxcd"), Boom);
  EXPECT_TRUE(thrown.ended());
  EXPECT_THROW((void)thrown.feed("cd"), RunEnded);
  EXPECT_EQ(calls, 3);

  // A table without rows: the first feed raises, as a whole run does, and ends the run.
  const Parser<bool (*)(), bool (*)()> empty(accept, reject, TransitionTable{});
  auto no_rows = empty.start();
  EXPECT_THROW((void)no_rows.feed(""), IndexOutOfBounds);
  EXPECT_THROW(no_rows.finish(), RunEnded);
  EXPECT_THROW(empty.start().finish(), IndexOutOfBounds);
}

// A copy of a run goes on from where the original stood, on its own.
TEST(ResumableRun, ACopyGoesOnFromWhereItWasMade) {
  const auto parser = make_parser(accept, reject, seq(chr('a'), seq(alt(chr('b'), chr('c')), chr(';'))));
  auto run = parser.start();
  ASSERT_FALSE(run.feed("a").has_value());
  auto copy = run;
  ASSERT_FALSE(run.feed("b").has_value());
  const auto ended = run.feed(";");
  ASSERT_TRUE(ended.has_value());
  EXPECT_TRUE(ended->result);
  const auto copy_ended = copy.feed("c;");
  ASSERT_TRUE(copy_ended.has_value());
  EXPECT_TRUE(copy_ended->result);
  EXPECT_EQ(copy_ended->consumed, 3u);
}

}  // namespace
}  // namespace tabparse
