// Fuzzes the whole construction against the model: a decoded automaton is compiled
// with make_parser and run over a few decoded texts, and every run is compared with
// reference_run, which follows the model's rules directly.
//
// What must agree, per text, once make_parser has returned a parser:
//   - the ending: reference Accept <-> on_success, Reject <-> on_failure,
//     OutOfBounds <-> the run raises IndexOutOfBounds; the reference may never
//     find the run Endless (make_parser must reject every grammar that can loop);
//   - the handler calls, in order, with their codes, up to the end or the fault;
//   - the position where the run ended (counted by an instrumented copy, since a
//     continuation cannot see it; the plain copy is compared too, because
//     instrumenting turns Consume into ConsumeCall).
// make_parser may instead refuse the automaton, with MalformedGrammar or
// IndexOutOfBounds only: it checks every state, where the reference meets a fault
// only if a text leads there, so refusing is allowed even when these texts run
// cleanly. A grammar made of primitives and combinators keeps the model's
// invariants, so for it only MalformedGrammar (a repetition that can loop) may be
// raised, and the reference never goes out of bounds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error.h"
#include "engine/parser.h"
#include "tests/fuzz/automaton_decoder.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/check.h"
#include "tests/fuzz/grammar_decoder.h"
#include "tests/fuzz/logged_handlers.h"
#include "tests/support/instrument.h"
#include "tests/support/reference.h"

namespace {

using namespace tabparse;
using namespace tabparse::fuzz;
using testing::Outcome;

constexpr int kMaxTexts = 4;

struct Ending {
  Outcome outcome;
  Trace trace;
  std::optional<std::size_t> position;  // known for the reference and the instrumented run
  friend bool operator==(const Ending&, const Ending&) = default;
};

std::string describe(const Ending& e) {
  static constexpr const char* kNames[] = {"Accept", "Reject", "OutOfBounds", "Endless"};
  std::string s = kNames[static_cast<int>(e.outcome)];
  // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) about `" " + std::to_string(...)`
  // inside the standard library, a false positive.
  if (e.position) (s += " at ") += std::to_string(*e.position);
  s += ", calls:";
  for (const std::string& call : e.trace) (s += ' ') += call;
  return s;
}

auto make(const Automaton& a) {
  return make_parser([] { return Outcome::Accept; }, [] { return Outcome::Reject; }, a);
}
using FuzzParser = decltype(make(Automaton{}));

// The typed refusal that make_parser gave, if any; any other error escapes and is a crash.
template <class Build>
std::optional<std::string> refusal(Build build, bool invariants_kept) {
  try {
    build();
    return std::nullopt;
  } catch (const MalformedGrammar& e) {
    return e.what();
  } catch (const IndexOutOfBounds& e) {
    if (invariants_kept) fail(std::string("a well-formed grammar went out of bounds while compiling: ") + e.what());
    return e.what();
  }
}

Ending run_compiled(const FuzzParser& parser, Trace& trace, std::string_view text,
                    const std::size_t* consumed = nullptr) {
  trace.clear();
  Outcome outcome;
  try {
    outcome = parser(text);
  } catch (const IndexOutOfBounds&) {
    outcome = Outcome::OutOfBounds;
  }
  return {outcome, trace, consumed ? std::optional<std::size_t>(*consumed) : std::nullopt};
}

void check_against_reference(const Automaton& a, const Recorders& recorders, const std::vector<std::string_view>& texts,
                             bool invariants_kept) {
  std::optional<FuzzParser> plain;
  const testing::Instrumented counted = testing::instrument(a);
  std::optional<FuzzParser> instrumented;
  const std::optional<std::string> refused = refusal([&] { plain.emplace(make(a)); }, invariants_kept);
  const std::optional<std::string> refused_counted =
      refusal([&] { instrumented.emplace(make(counted.automaton)); }, invariants_kept);
  if (refused != refused_counted)
    fail("instrumenting changed whether the grammar compiles: " + refused.value_or("ok") + " vs " +
         refused_counted.value_or("ok"));

  Trace& trace = recorders.log.log();
  for (std::string_view text : texts) {
    trace.clear();
    const testing::ReferenceResult ref = testing::reference_run(a, text);
    const Ending expected{ref.outcome, trace, ref.position};
    if (invariants_kept && ref.outcome == Outcome::OutOfBounds)
      fail("the reference went out of bounds in a well-formed grammar: " + describe(expected));
    if (refused) continue;
    if (ref.outcome == Outcome::Endless) fail("make_parser accepted a grammar that loops on a text");

    Ending got = run_compiled(*plain, trace, text);
    got.position = expected.position;  // the plain run cannot show it
    if (got != expected) fail("plain run: expected " + describe(expected) + ", got " + describe(got));

    *counted.consumed = 0;
    const Ending got_counted = run_compiled(*instrumented, trace, text, counted.consumed.get());
    if (got_counted != expected)
      fail("instrumented run: expected " + describe(expected) + ", got " + describe(got_counted));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const Recorders recorders = make_recorders();
  // One input in eight is a hand-made automaton; the rest are combinator grammars.
  const bool hand_made = in.below(8) == 7;
  const Automaton a = hand_made ? decode_automaton(in, recorders) : GrammarDecoder(in, recorders).grammar();

  std::vector<std::string_view> texts;
  const int count = 1 + in.below(kMaxTexts);
  for (int i = 0; i < count; ++i) texts.push_back(i + 1 < count ? in.text(in.byte()) : in.rest());
  check_against_reference(a, recorders, texts, !hand_made);
  return 0;
}
