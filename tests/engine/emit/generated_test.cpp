// Generated code against the table run and the Program: every case of
// generated_cases.h that the build emitted, bound to a Parser of the same table,
// makes the same handler calls with the same codes in the same order as `run` and
// as the Parser's Program, ends in the same continuation, or raises the same error
// after the same calls, on every text of up to four symbols and on random texts;
// fed in pieces, it runs as one run over the whole text, for every split.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/diagnose.h"
#include "engine/emit.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "engine/runner.h"
#include "generated/cases.h"
#include "tests/engine/splits.h"

namespace tabparse {
namespace {

using namespace tabparse::testing;
using LoggedParser = Parser<std::string (*)(), std::string (*)(), Logged>;

// The texts of a case: every one of up to four symbols, random longer ones, and
// long runs of the first symbol now and then broken, which stay loops that read
// 16 bytes at a time take.
std::vector<std::string> texts_for(const GeneratedCase& c, std::size_t index) {
  std::vector<std::string> texts = texts_over(c.alphabet, 4);
  std::mt19937 rng(static_cast<std::uint32_t>(index));
  for (int i = 0; i < 64; ++i) {
    std::string text(5 + rng() % 40, '\0');
    for (char& ch : text) ch = c.alphabet[rng() % c.alphabet.size()];
    texts.push_back(std::move(text));
  }
  for (int i = 0; i < 16; ++i) {
    std::string text(20 + rng() % 60, c.alphabet.front());
    for (char& ch : text)
      if (rng() % 16 == 0) ch = c.alphabet[rng() % c.alphabet.size()];
    texts.push_back(std::move(text));
  }
  return texts;
}

template <class Case>
void expect_same_runs() {
  const GeneratedCase& c = generated_cases()[Case::index];
  SCOPED_TRACE(c.name);
  const CallLog calls;
  const TransitionTable table = c.build(calls);
  const LoggedParser parser(&success, &failure, table);
  const auto generated = bind_generated<typename Case::code>(parser);
  for (const std::string& text : texts_for(c, Case::index)) {
    // A byte after the end that would change the outcome if a run read it.
    const std::string buffer = text + c.alphabet.front();
    const std::string_view view(buffer.data(), text.size());
    const Log expected = record(calls, [&] { return run(&success, &failure, table, view); });
    const Log program = record(calls, [&] { return parser(view); });
    const Log actual = record(calls, [&] { return generated(view); });
    ASSERT_EQ(program, expected) << "the Program, on '" << text << "'";
    ASSERT_EQ(actual, expected) << "the generated code, on '" << text << "'";
  }
}

TEST(Generated, RunsAsTheTableAndTheProgram) {
  std::apply([](auto... cases) { (expect_same_runs<decltype(cases)>(), ...); }, generated_cases::All{});
}

// Every split of every text of up to four symbols: the generated run in pieces
// makes the calls of one run over the whole text, ends alike (inside a piece or at
// finish, or by the same error) and reports the bytes consumed that the Program's
// run in pieces reports.
template <class Case>
void expect_same_runs_in_pieces() {
  const GeneratedCase& c = generated_cases()[Case::index];
  SCOPED_TRACE(c.name);
  const CallLog calls;
  const TransitionTable table = c.build(calls);
  const LoggedParser parser(&success, &failure, table);
  const auto generated = bind_generated<typename Case::code>(parser);
  for (const std::string& text : texts_over(c.alphabet, 4)) {
    const Log expected = record(calls, [&] { return run(&success, &failure, table, text); });
    testing::PieceEnd program_end;
    const Log program = record(calls, [&] { return testing::run_in_pieces(parser, {text}, program_end); });
    ASSERT_EQ(program, expected) << "the Program in one piece, on '" << text << "'";
    for (const testing::Pieces& pieces : testing::splits_of(text)) {
      testing::PieceEnd end;
      const Log actual = record(calls, [&] { return testing::run_in_pieces(generated, pieces, end); });
      ASSERT_EQ(actual, expected) << "'" << text << "' in " << pieces.size() << " pieces";
      ASSERT_EQ(end.in_a_piece, program_end.in_a_piece) << "'" << text << "' in " << pieces.size() << " pieces";
      ASSERT_EQ(end.consumed, program_end.consumed) << "'" << text << "' in " << pieces.size() << " pieces";
    }
  }
}

// parse and diagnose give what the Parser's give: the generated loop's count, and
// a diagnosis of the table it was bound to.
template <class Case>
void expect_same_diagnoses() {
  const GeneratedCase& c = generated_cases()[Case::index];
  SCOPED_TRACE(c.name);
  const CallLog calls;
  const TransitionTable table = c.build(calls);
  const LoggedParser parser(&success, &failure, table);
  const auto generated = bind_generated<typename Case::code>(parser);
  for (const std::string& text : texts_over(c.alphabet, 3)) {
    std::size_t program_consumed = 0;
    std::size_t generated_consumed = 0;
    const Log program = record(calls, [&] {
      auto ended = parser.parse(text);
      program_consumed = ended.consumed;
      return ended.result;
    });
    const Log actual = record(calls, [&] {
      auto ended = generated.parse(text);
      generated_consumed = ended.consumed;
      return ended.result;
    });
    ASSERT_EQ(actual, program) << "'" << text << "'";
    ASSERT_EQ(generated_consumed, program_consumed) << "'" << text << "'";
    // Hand-made tables raise where their runs do (or, round a cycle, where runs
    // would never end), for both alike.
    auto diagnosis = [&](const auto& p) -> std::string {
      try {
        const Diagnosis d = p.diagnose(text);
        return d.message() + " at " + std::to_string(d.offset);
      } catch (const Error& e) {
        return e.what();
      }
    };
    ASSERT_EQ(diagnosis(generated), diagnosis(parser)) << "'" << text << "'";
  }
}

TEST(Generated, ParsesAndDiagnosesAsTheParser) {
  std::apply([](auto... cases) { (expect_same_diagnoses<decltype(cases)>(), ...); }, generated_cases::All{});
}

TEST(Generated, RunsInPiecesAsInOne) {
  std::apply([](auto... cases) { (expect_same_runs_in_pieces<decltype(cases)>(), ...); }, generated_cases::All{});
}

// A run of a bound parser shares the binding: moving the bound parser away or
// destroying it, and the Parser with it, while the run goes on changes nothing for
// the run. A bound parser moved from raises IndexOutOfBounds, as a Parser moved
// from does, and can be assigned to again.
template <class Case>
void expect_runs_to_outlive_their_parsers() {
  const GeneratedCase& c = generated_cases()[Case::index];
  if (c.name != "direct number") return;
  const CallLog calls;
  const TransitionTable table = c.build(calls);
  const std::string text = "01,-1,10,";
  const Log expected = record(calls, [&] { return run(&success, &failure, table, text); });
  using Bound = decltype(bind_generated<typename Case::code>(std::declval<const LoggedParser&>()));
  enum Change { kMoved, kDestroyed, kBothDestroyed };
  for (const Change change : {kMoved, kDestroyed, kBothDestroyed}) {
    SCOPED_TRACE(change);
    std::optional<LoggedParser> parser(std::in_place, &success, &failure, table);
    std::optional<Bound> bound = bind_generated<typename Case::code>(*parser);
    std::optional<Bound> moved_to;
    const Log actual = record(calls, [&] {
      auto pieces = bound->start();
      EXPECT_FALSE(pieces.feed(text.substr(0, 4)).has_value());
      if (change == kMoved) moved_to.emplace(std::move(*bound));
      if (change != kMoved) bound.reset();
      if (change == kBothDestroyed) parser.reset();
      EXPECT_FALSE(pieces.feed(text.substr(4)).has_value());
      return pieces.finish();
    });
    EXPECT_EQ(actual, expected);
    if (change != kMoved) continue;
    Bound& moved_from = *bound;
    EXPECT_THROW(moved_from(text), IndexOutOfBounds);  // NOLINT(bugprone-use-after-move): what this test is about
    auto pieces = moved_from.start();
    EXPECT_THROW((void)pieces.feed(text), IndexOutOfBounds);
    EXPECT_THROW((void)pieces.feed(text), RunEnded);
    EXPECT_THROW(moved_from.start().finish(), IndexOutOfBounds);
    moved_from = std::move(*moved_to);
    EXPECT_EQ(record(calls, [&] { return moved_from(text); }), expected);
  }
}

TEST(Generated, RunsOutliveTheirParsers) {
  std::apply([](auto... cases) { (expect_runs_to_outlive_their_parsers<decltype(cases)>(), ...); },
             generated_cases::All{});
}

// Only random cases may be left out, and only because make_parser's passes refuse
// them or the emitter refuses a run that would never end.
TEST(Generated, LeavesOutOnlyWhatCannotBeEmitted) {
  std::set<std::size_t> emitted;
  std::apply([&](auto... cases) { (emitted.insert(decltype(cases)::index), ...); }, generated_cases::All{});
  for (std::size_t i = 0; i < generated_cases().size(); ++i) {
    const GeneratedCase& c = generated_cases()[i];
    if (emitted.contains(i)) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.name.rfind("random ", 0), 0u) << "a fixed case was left out";
    const CallLog calls;
    bool refused = false;
    try {
      const TransitionTable table = c.build(calls);
      EXPECT_THROW(emit_parser(table, GeneratedDirect::types, EmitOptions{}), MalformedGrammar);
      refused = true;
    } catch (const Error&) {
      refused = true;  // the table cannot be built
    }
    EXPECT_TRUE(refused);
  }
}

}  // namespace
}  // namespace tabparse
