// Generated code against the table run and the Program: every case of
// generated_cases.h that the build emitted, bound to a Parser of the same table,
// makes the same handler calls with the same codes in the same order as `run` and
// as the Parser's Program, ends in the same continuation, or raises the same error
// after the same calls, on every text of up to four symbols and on random texts;
// fed in pieces, it runs as one run over the whole text, for every split.

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/number_grammar.h"
#include "engine/emit.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "engine/runner.h"
#include "generated/cases.h"
#include "generated/numbers_parser.h"
#include "tests/engine/splits.h"
#include "tests/support/reference_sum.h"
#include "tools/numbers_gen.h"

namespace tabparse {
namespace {

using namespace tabparse::testing;
using LoggedParser = Parser<std::string (*)(), std::string (*)(), Logged>;

// The texts of a case: every one of up to four symbols, and random longer ones.
std::vector<std::string> texts_for(const GeneratedCase& c, std::size_t index) {
  std::vector<std::string> texts = texts_over(c.alphabet, 4);
  std::mt19937 rng(static_cast<std::uint32_t>(index));
  for (int i = 0; i < 64; ++i) {
    std::string text(5 + rng() % 40, '\0');
    for (char& ch : text) ch = c.alphabet[rng() % c.alphabet.size()];
    texts.push_back(std::move(text));
  }
  return texts;
}

template <class Case>
void expect_same_runs() {
  const GeneratedCase& c = generated_cases()[Case::index];
  SCOPED_TRACE(c.name);
  const Calls calls;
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
  const Calls calls;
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

TEST(Generated, RunsInPiecesAsInOne) {
  std::apply([](auto... cases) { (expect_same_runs_in_pieces<decltype(cases)>(), ...); }, generated_cases::All{});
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
    const Calls calls;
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

// The benchmark's grammar, emitted by the build's tabparse_generate_parser: the
// same totals, bit for bit, as the Parser and the engine-free reference.
TEST(Generated, NumbersTotalsAreBitExact) {
  const auto parser = make_parser([] { return numbers_bench::total; }, [] { return -1.0; }, numbers_bench::numbers(),
                                  numbers_bench::kDirect);
  const auto generated = bind_generated<numbers_bench::NumbersParser>(parser);
  auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
  for (const numbers_gen::Shape shape :
       {numbers_gen::Shape::Mixed, numbers_gen::Shape::DigitHeavy, numbers_gen::Shape::Short}) {
    const numbers_gen::Line line = numbers_gen::generate({.seed = 11, .size = 50'000, .shape = shape});
    EXPECT_EQ(bits(generated(line.text)), bits(line.total));
    EXPECT_EQ(bits(parser(line.text)), bits(line.total));
    EXPECT_EQ(bits(testing::reference_sum(line.text)), bits(line.total));
  }
  for (const std::string_view text : {"", "-", "1,", "-0,5 x", "12,5-3,25  7,125,", "9223372036854775808,5"})
    EXPECT_EQ(bits(generated(text)), bits(testing::reference_sum(text))) << "'" << text << "'";
}

// The generated numbers parser fed a line in pieces of 1, 3 and 65536 bytes: the
// same total, bit for bit; a line whose last item reaches no comma ends inside a
// piece, at that item.
TEST(Generated, NumbersInPiecesAreBitExact) {
  const auto parser = make_parser([] { return numbers_bench::total; }, [] { return -1.0; }, numbers_bench::numbers(),
                                  numbers_bench::kDirect);
  const auto generated = bind_generated<numbers_bench::NumbersParser>(parser);
  auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
  auto cut = [](std::string_view text, std::size_t size) {
    testing::Pieces pieces;
    for (std::size_t at = 0; at < text.size(); at += size) pieces.push_back(text.substr(at, size));
    return pieces;
  };
  for (const numbers_gen::Shape shape :
       {numbers_gen::Shape::Mixed, numbers_gen::Shape::DigitHeavy, numbers_gen::Shape::Short}) {
    const numbers_gen::Line line = numbers_gen::generate({.seed = 12, .size = 150'000, .shape = shape});
    const std::string stopped = line.text + " 12 7,5";  // "12 " reaches no comma: the run ends at the blank
    for (const std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{65536}}) {
      SCOPED_TRACE(size);
      testing::PieceEnd end;
      EXPECT_EQ(bits(testing::run_in_pieces(generated, cut(line.text, size), end)), bits(line.total));
      EXPECT_FALSE(end.in_a_piece);
      EXPECT_EQ(bits(testing::run_in_pieces(generated, cut(stopped, size), end)), bits(line.total));
      EXPECT_TRUE(end.in_a_piece);
      testing::PieceEnd program_end;
      (void)testing::run_in_pieces(parser, {stopped}, program_end);
      EXPECT_EQ(end.consumed, program_end.consumed);
    }
  }
}

}  // namespace
}  // namespace tabparse
