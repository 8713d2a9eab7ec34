#pragma once
// Generated code against the table run and the Program, for each emitted case of a
// group: bound to a Parser of the same table, it makes the same handler calls with
// the same codes in the same order as `run` and as the Parser's Program, ends in
// the same continuation, or raises the same error after the same calls, on every
// text of up to four symbols and on random texts; fed in pieces, it runs as one
// run over the whole text, for every split. Included by the group units that the
// build emits, after their cases.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/diagnose.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "engine/runner.h"
#include "tests/engine/emit/generated_cases.h"
#include "tests/engine/emit/generated_group.h"
#include "tests/engine/piece_starts.h"
#include "tests/engine/splits.h"

namespace tabparse::testing {

using GeneratedLoggedParser = Parser<std::string (*)(), std::string (*)(), Logged, KeywordCall<Logged>>;

// The texts of a case: every one of up to four symbols, random longer ones,
// long runs of the first symbol now and then broken, which stay loops that read
// 16 bytes at a time take, and the profile cut short and changed.
inline std::vector<std::string> texts_for(const GeneratedCase& c, std::size_t index) {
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
  // The profile's words whole, which random texts seldom spell: the profile cut
  // at each byte, and with one byte changed.
  for (std::size_t at = 0; at <= c.profile.size(); ++at) {
    texts.push_back(c.profile.substr(0, at));
    if (at == c.profile.size()) break;
    std::string changed = c.profile;
    changed[at] = c.alphabet[(c.alphabet.find(changed[at]) + 1) % c.alphabet.size()];
    texts.push_back(std::move(changed));
  }
  return texts;
}

template <class Case>
void expect_same_runs() {
  const GeneratedCase& c = generated_cases()[Case::index];
  SCOPED_TRACE(c.name);
  const CallLog calls;
  const TransitionTable table = c.build(calls);
  const GeneratedLoggedParser parser(&success, &failure, table);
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
  const GeneratedLoggedParser parser(&success, &failure, table);
  const auto generated = bind_generated<typename Case::code>(parser);
  for (const std::string& text : texts_over(c.alphabet, 4)) {
    const Log expected = record(calls, [&] { return run(&success, &failure, table, text); });
    PieceEnd program_end;
    const Log program = record(calls, [&] { return run_in_pieces(parser, {text}, program_end); });
    ASSERT_EQ(program, expected) << "the Program in one piece, on '" << text << "'";
    for (const Pieces& pieces : splits_of(text)) {
      PieceEnd end;
      const Log actual = record(calls, [&] { return run_in_pieces(generated, pieces, end); });
      ASSERT_EQ(actual, expected) << "'" << text << "' in " << pieces.size() << " pieces";
      ASSERT_EQ(end.in_a_piece, program_end.in_a_piece) << "'" << text << "' in " << pieces.size() << " pieces";
      ASSERT_EQ(end.consumed, program_end.consumed) << "'" << text << "' in " << pieces.size() << " pieces";
    }
  }
}

// At each piece's start the generated run stands in the row that the Program's
// run stands in, numbered as the table numbers it, and a diagnosis from there
// over the rest of the text is the diagnosis of the whole.
template <class Case>
void expect_same_rows_in_pieces() {
  const GeneratedCase& c = generated_cases()[Case::index];
  SCOPED_TRACE(c.name);
  const CallLog calls;
  const TransitionTable table = c.build(calls);
  const GeneratedLoggedParser parser(&success, &failure, table);
  const auto generated = bind_generated<typename Case::code>(parser);
  // Each run with a fresh log, within the handlers' budget; a row outside the
  // table (a table of no rows) is no row in either form, whatever its number.
  auto starts_of = [&](const auto& p, const Pieces& pieces) {
    calls.log().clear();
    std::vector<PieceStart> starts = piece_starts(p, pieces);
    for (PieceStart& start : starts)
      if (start.row >= parser.compact_table().rows()) start.row = parser.compact_table().rows();
    return starts;
  };
  for (const std::string& text : texts_over(c.alphabet, 3)) {
    for (const Pieces& pieces : splits_of(text)) {
      const std::vector<PieceStart> starts = starts_of(generated, pieces);
      ASSERT_EQ(starts, starts_of(parser, pieces)) << "'" << text << "' in " << pieces.size() << " pieces";
      expect_diagnoses_from_starts(parser.compact_table(), pieces, starts);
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
  const GeneratedLoggedParser parser(&success, &failure, table);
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

// The group of `Cases` (Emitted<index, code> each), its checks in the order of
// the cases.
template <class... Cases>
GeneratedGroup checks_of(std::tuple<Cases...>) {
  return {{Cases::index...},
          [] { (expect_same_runs<Cases>(), ...); },
          [] { (expect_same_diagnoses<Cases>(), ...); },
          [] {
            (expect_same_runs_in_pieces<Cases>(), ...);
            (expect_same_rows_in_pieces<Cases>(), ...);
          }};
}

}  // namespace tabparse::testing
