// Fuzzes the printed forms of a grammar and the emitter. An input is a grammar
// (combinators, or one time in eight a hand-made automaton), then the emitter's
// options, the direct types and a change to make to the compiled table.
//
// What must hold:
//   - every dump and Graphviz form prints, and prints the same twice; a compact
//     table dumps as its full table does;
//   - a grammar that make_parser refuses, the emitter refuses with the same error;
//   - a name that is no identifier (or namespace of them) is refused by emit_parser
//     and print_plan alike, with InvalidArgument;
//   - otherwise emit_parser and print_plan give the same text twice, from the
//     compact table and from the full one, and for a second parser compiled from the
//     same grammar; the header holds the table's row count and fingerprint;
//   - generated code made from the table (its fingerprint, as the header holds it)
//     binds to the parser, and refuses with GeneratedCodeMismatch a parser whose
//     table differs in one step (naming that state and symbol), in a row more or
//     less, or in the direct types, and a fingerprint cut short or with a handler
//     renamed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/compact.h"
#include "engine/dump.h"
#include "engine/emit.h"
#include "engine/error.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "engine/run/fingerprint.h"
#include "tests/fuzz/automaton_decoder.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/check.h"
#include "tests/fuzz/grammar_decoder.h"
#include "tests/fuzz/logged_handlers.h"
#include "tests/support/call_log.h"

namespace {

using namespace tabparse;
using namespace tabparse::detail;
using namespace tabparse::fuzz;

bool success() { return true; }
bool failure() { return false; }

using Thunked = Parser<bool (*)(), bool (*)()>;
using Direct = Parser<bool (*)(), bool (*)(), testing::Logged>;

// Generated code as bind_generated sees it: what it was made from. The run itself
// is never called, so the fingerprint can be set at run time.
struct FuzzedCode {
  static inline std::size_t kRows = 0;
  static inline std::size_t kDirectTypes = 0;
  static inline std::string kSteps;
  static inline std::vector<CalleeFingerprint> kCallees;
};

// The names and namespaces tried: identifiers, and a few that are not. "_x" is
// reserved in the global namespace only.
constexpr const char* kNames[] = {"GeneratedParser", "Fuzzed_1", "_x", "", "1x", "a-b", "a::b", "x y"};
constexpr bool kNameIsGood[] = {true, true, true, false, false, false, false, false};
constexpr int kGlobalReserved = 2;
constexpr const char* kSpaces[] = {"", "fz", "a::b::c", "a::", "::a", "a b", "9"};
constexpr bool kSpaceIsGood[] = {true, true, true, false, false, false, false};

template <class Error>
void expect_thrown(const char* what, auto f) {
  try {
    f();
  } catch (const Error&) {
    return;
  }
  fail(what);
}

// What the header says the steps are: its kSteps literal, the pieces joined.
std::string steps_in(const std::string& header) {
  const std::size_t from = header.find("kSteps{");
  const std::size_t to = header.find("};", from);
  if (from == std::string::npos || to == std::string::npos) fail("a header without its fingerprint");
  std::string steps;
  bool inside = false;
  for (std::size_t i = from; i < to; ++i) {
    if (header[i] == '"')
      inside = !inside;
    else if (inside)
      steps += header[i];
  }
  return steps;
}

struct Mismatch {
  int state;
  int symbol;
};

// Binds FuzzedCode to `parser`: nothing if it binds, else where it differs.
template <class P>
std::optional<Mismatch> bind(const P& parser) {
  try {
    (void)bind_generated<FuzzedCode>(parser);
    return std::nullopt;
  } catch (const GeneratedCodeMismatch& e) {
    return Mismatch{e.state(), e.symbol()};
  }
}

template <class P>
void expect_mismatch(const P& parser, const char* change, std::optional<Mismatch> at = std::nullopt) {
  const std::optional<Mismatch> got = bind(parser);
  if (!got) fail(std::string("generated code bound to a table with ") + change);
  if (at && (got->state != at->state || got->symbol != at->symbol))
    fail(std::string("generated code refused a table with ") + change + " at state " + std::to_string(got->state) +
         " symbol " + std::to_string(got->symbol) + ", not at state " + std::to_string(at->state) + " symbol " +
         std::to_string(at->symbol));
}

void check_dumps(const Automaton& a) {
  const std::string text = dump(a);
  if (text != dump(a) || to_dot(a) != to_dot(a)) fail("an automaton dumps otherwise the second time");
}

template <class P>
void check_tables(const P& parser, std::span<const void* const> direct) {
  const TransitionTable table = parser.table();
  const CompactTable& compact = parser.compact_table();
  if (dump(compact) != dump(table)) fail("a compact table dumps otherwise than its full table");
  (void)to_dot(table);
  (void)to_dot(compact);
  const std::string program = dump(parser.program(), direct);
  if (program != dump(parser.program(), direct) || dump(parser.program()) != dump(parser.program()))
    fail("a Program dumps otherwise the second time");
}

template <class P>
void check_binding(ByteReader& in, const P& parser, std::span<const void* const> direct, const std::string& header) {
  const CompactTable& compact = parser.compact_table();
  const TableFingerprint print = fingerprint(compact, direct);
  if (steps_in(header) != print.steps) fail("the header holds another fingerprint than the table's");
  if (header.find("kRows = " + std::to_string(print.rows) + ";") == std::string::npos)
    fail("the header holds another row count than the table's");
  FuzzedCode::kRows = print.rows;
  FuzzedCode::kDirectTypes = direct.size() / 2;  // each type stored twice: as a Handler, as a CharHandler
  FuzzedCode::kSteps = print.steps;
  FuzzedCode::kCallees = print.callee_fingerprints;
  if (const auto got = bind(parser))
    fail("generated code refused its own table at state " + std::to_string(got->state));

  const TransitionTable table = parser.table();
  const std::size_t rows = table.rows.size();
  if (rows == 0) return;  // a hand-made automaton of no states
  switch (in.below(6)) {
    case 0: {  // one step: another target, or Consume and Stay swapped
      const std::size_t row = in.byte() % rows;
      const int high = in.byte();
      const int symbol = (high << 8 | in.byte()) % kRowWidth;
      TransitionTable changed = table;
      Step& step = changed.rows[row][static_cast<std::size_t>(symbol)];
      if (step.callee == nullptr && in.below(2) == 1) {
        step.move = step.move == Move::Consume ? Move::Stay : Move::Consume;
      } else {
        const int span = static_cast<int>(rows) + 2;  // -1 .. rows
        step.target = (step.target + 2 + in.byte() % (span - 1)) % span - 1;
      }
      expect_mismatch(P(&success, &failure, changed), "one step changed", Mismatch{static_cast<int>(row), symbol});
      break;
    }
    case 1: {
      TransitionTable changed = table;
      changed.rows.push_back(table.rows[in.byte() % rows]);
      expect_mismatch(P(&success, &failure, changed), "a row more",
                      Mismatch{static_cast<int>(rows), GeneratedCodeMismatch::kAnySymbol});
      break;
    }
    case 2: {
      if (rows < 2) break;
      TransitionTable changed = table;
      changed.rows.pop_back();
      expect_mismatch(P(&success, &failure, changed), "a row less",
                      Mismatch{static_cast<int>(rows) - 1, GeneratedCodeMismatch::kAnySymbol});
      break;
    }
    case 3: {  // the other direct types
      if constexpr (std::is_same_v<P, Direct>)
        expect_mismatch(Thunked(&success, &failure, compact), "other direct types");
      else
        expect_mismatch(Direct(&success, &failure, compact), "other direct types");
      break;
    }
    case 4: {
      FuzzedCode::kSteps.resize(in.byte() % FuzzedCode::kSteps.size());  // a print is never empty
      expect_mismatch(parser, "a fingerprint cut short");
      break;
    }
    default: {
      if (print.callees.empty()) break;
      const std::size_t renamed = in.byte() % print.callees.size();
      const std::string name = std::string(print.callee_fingerprints[renamed].name) + "'";
      FuzzedCode::kCallees[renamed].name = name;
      // The first step that calls it, row by row, symbol by symbol.
      std::optional<Mismatch> first;
      for (std::size_t row = 0; row < rows && !first; ++row)
        for (int symbol = 0; symbol < kRowWidth && !first; ++symbol)
          if (compact(row, symbol).callee == print.callees[renamed]) first = Mismatch{static_cast<int>(row), symbol};
      expect_mismatch(parser, "a handler renamed", first);
      break;
    }
  }
}

template <class P>
void check_emitter(ByteReader& in, const Automaton& a, const P& parser, std::span<const void* const> direct,
                   std::string_view profile) {
  check_tables(parser, direct);
  EmitOptions options;
  const int name = in.below(static_cast<int>(std::size(kNames)));
  const int space = in.below(static_cast<int>(std::size(kSpaces)));
  options.name = kNames[name];
  options.name_space = kSpaces[space];
  if (in.below(2) == 1) options.profile = std::string(profile);
  options.restrict_text = in.below(2) == 0;
  static constexpr std::size_t kFlatten[] = {256, 0, 1, 3};
  static constexpr std::size_t kCodeRows[] = {512, 0, 1, 4};
  options.flatten_rows = kFlatten[in.below(4)];
  options.code_rows = kCodeRows[in.below(4)];
  const CompactTable& compact = parser.compact_table();
  if (!kNameIsGood[name] || !kSpaceIsGood[space] || (name == kGlobalReserved && options.name_space.empty())) {
    expect_thrown<InvalidArgument>("emit_parser took a name that is no identifier",
                                   [&] { (void)emit_parser(compact, direct, options); });
    expect_thrown<InvalidArgument>("print_plan took a name that is no identifier",
                                   [&] { (void)print_plan(compact, direct, options); });
    return;
  }
  const std::string header = emit_parser(compact, direct, options);
  if (header != emit_parser(compact, direct, options)) fail("the emitter wrote otherwise the second time");
  if (header != emit_parser(parser.table(), direct, options))
    fail("the emitter wrote otherwise from the full table");
  const P again(&success, &failure, compile(a));
  if (header != emit_parser(again.compact_table(), direct, options))
    fail("the emitter wrote otherwise for the same grammar compiled again");
  const std::string plan = print_plan(compact, direct, options);
  if (plan != print_plan(compact, direct, options)) fail("the plan printed otherwise the second time");
  check_binding(in, parser, direct, header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const Recorders recorders = make_recorders();
  const bool hand_made = in.below(8) == 7;
  const Automaton a = hand_made ? decode_automaton(in, recorders) : GrammarDecoder(in, recorders).grammar();
  check_dumps(a);
  CompactTable compact;
  try {
    compact = compile(a);
  } catch (const MalformedGrammar&) {
    expect_thrown<MalformedGrammar>("the emitter took a grammar that make_parser refuses",
                                    [&] { (void)emit_parser(a, CallDirectly<>{}, EmitOptions{}); });
    return 0;
  } catch (const IndexOutOfBounds&) {
    expect_thrown<IndexOutOfBounds>("the emitter took a grammar that make_parser refuses",
                                    [&] { (void)emit_parser(a, CallDirectly<>{}, EmitOptions{}); });
    return 0;
  }
  const std::string_view profile = in.text(in.byte());
  if (in.below(2) == 1)
    check_emitter(in, a, Direct(&success, &failure, std::move(compact)), CallDirectly<testing::Logged>::types, profile);
  else
    check_emitter(in, a, Thunked(&success, &failure, std::move(compact)), CallDirectly<>::types, profile);
  return 0;
}
