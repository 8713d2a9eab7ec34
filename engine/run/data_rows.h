#pragma once
// Rows written as data, as the generated code of a large plan reads them at run
// time (note [rows as data] in engine/emit/emit_plan.h). The emitter
// (engine/emit/emit_data.h) encodes every step of data with step_how and the keys
// below; the generated code decodes them with the functions here, so both sides
// read one definition. The loops that are the same for every grammar are the
// templates at the end, instantiated by the generated struct with itself as Code:
//
//   kDataFirst[row]  where the row's entries start in kDataKey and kDataTo
//   kDataKey[i]      the class of the entry, kAnyKey for the row's last, or
//                    kDenseKey for the one entry of a row listed in full
//   kDataTo[i]       the entry's step; for a last entry, either the step of every
//                    class not listed or kBaseLink + the row whose entries go on
//   kDataNext[step]  the row a step leads to
//   kDataHow[step]   what it does (step_how)
//   kEndRow[i]       the rows a run enters at the end of the text, ascending,
//   kEndTo[i]        and the step each takes there; without kEndRow, kEndTo
//                    is by row, and a row that no run enters there has a step
//                    past the last (a large grammar's run can stop in nearly
//                    any of its rows)
//   data_calls<Direct...>(c, chain, code)  makes the calls of a chain (0: none)
//   kDataFollow[row] the class that leads on to row + 1 (engine/emit/emit_data.h)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/callback.h"
#include "engine/error.h"
#include "engine/outcome.h"

namespace tabparse::generated {

// The key of a row's last entry, which takes every class not listed before it.
inline constexpr std::uint32_t kAnyKey = 0xFFFF;
// The key of the one entry of a row listed in full, whose step is the row's cell.
inline constexpr std::uint32_t kDenseKey = 0xFFFE;
// A last entry's step at or above this goes on to the entries of row step - kBaseLink.
inline constexpr std::uint32_t kBaseLink = 0x80000000;

// What a step of data does, in one word: then | advance << 3 | to_code << 4 |
// to_dense << 5 | chain << 6. `advance` says that p moves past the symbol,
// `to_code` and `to_dense` that the row it leads to is code or listed in full, and
// `chain` numbers its list of calls (0: none).
inline constexpr std::uint32_t kThenBits = 7;
inline constexpr unsigned kAdvanceShift = 3;
inline constexpr std::uint32_t kToCode = 1u << 4;
inline constexpr std::uint32_t kToDense = 1u << 5;
inline constexpr unsigned kChainShift = 6;

constexpr std::uint32_t step_how(Then then, bool advance, bool to_code, bool to_dense, std::uint32_t chain) {
  return static_cast<std::uint32_t>(then) | (advance ? 1u : 0u) << kAdvanceShift | (to_code ? kToCode : 0u) |
         (to_dense ? kToDense : 0u) | chain << kChainShift;
}

[[gnu::always_inline]] constexpr Then then_of(std::uint32_t how) { return static_cast<Then>(how & kThenBits); }
// The same as a number, for the run's switch over the exits, whose cases are
// then_code(Then::Accept) and so on: over the enum, a byte wide, g++ compared
// bytes and laid out the rows' code anew.
[[gnu::always_inline]] constexpr std::uint32_t then_code(std::uint32_t how) { return how & kThenBits; }
constexpr std::uint32_t then_code(Then then) { return static_cast<std::uint32_t>(then); }
// 1 when the step moves past its symbol, else 0: what p advances by.
[[gnu::always_inline]] constexpr std::uint32_t advance_of(std::uint32_t how) { return (how >> kAdvanceShift) & 1u; }
[[gnu::always_inline]] constexpr bool to_code(std::uint32_t how) { return (how & kToCode) != 0; }
[[gnu::always_inline]] constexpr bool to_dense(std::uint32_t how) { return (how & kToDense) != 0; }
[[gnu::always_inline]] constexpr std::uint32_t chain_of(std::uint32_t how) { return how >> kChainShift; }

// Most steps of data: consume the symbol, call nothing, lead to a row of data.
inline constexpr std::uint32_t kPlainStep = step_how(Then::Advance, true, false, false, 0);

// The step of a row written as data for the class `k`: the row's entries, then
// its base's (never a row listed in full). Bases are earlier rows, so the search
// ends.
template <class Code>
inline std::uint32_t step_of_data_row(std::size_t row, unsigned k) {
  std::uint32_t i = Code::kDataFirst[row];
  for (;;) {
    const unsigned key = Code::kDataKey[i];
    if (key == k) return Code::kDataTo[i];
    if (key != kAnyKey) {
      ++i;
      continue;
    }
    const std::uint32_t to = Code::kDataTo[i];
    if (to < kBaseLink) return to;
    i = Code::kDataFirst[to - kBaseLink];
  }
}

// Asks for the cache line at `at` ahead of a read that will wait for it; nothing
// where the compiler has no such hint.
[[gnu::always_inline]] inline void read_ahead([[maybe_unused]] const void* at) {
#if defined(__GNUC__)
  __builtin_prefetch(at);
#endif
}

// Asks for the entries of `row` ahead of their search. A run that enters a row
// not listed in full often goes on along the rows after it (kDataFollow) before
// it searches one: their entries follow the row's, and the search at the end of
// the chain then finds them near at hand instead of waiting twice on memory.
template <class Code>
[[gnu::always_inline]] inline void read_ahead_entries(std::size_t row) {
  const std::uint32_t i = Code::kDataFirst[row];
  read_ahead(&Code::kDataKey[i]);
  read_ahead(&Code::kDataTo[i]);
}

// Whether the text at `p` begins with the bytes of `word` (a literal, its NUL
// not counted), which the caller has checked that the text holds: a compare of
// a constant size, one load or two where the compiler can.
template <std::size_t N>
[[gnu::always_inline]] inline bool text_begins(const unsigned char* p, const char (&word)[N]) {
  return std::memcmp(p, word, N - 1) == 0;
}

// The 8 bytes at `p`, which the caller has checked that the text holds, as one
// number, the first byte lowest: one load on the usual hosts.
[[gnu::always_inline]] inline std::uint64_t eight_bytes(const unsigned char* p) {
  std::uint64_t bytes = 0;
  for (unsigned i = 0; i < 8; ++i) bytes |= std::uint64_t{p[i]} << (8 * i);
  return bytes;
}

// The step that `row` takes at the end of the text: found in the list of rows
// that have one, or read by row where the plan stores them so. Raises
// IndexOutOfBounds for a row that no run enters at the end of the text.
template <class Code>
inline std::uint32_t end_step(std::size_t row) {
  if constexpr (requires { Code::kEndRow; }) {
    const std::uint32_t* const at = std::lower_bound(std::begin(Code::kEndRow), std::end(Code::kEndRow), row);
    if (at == std::end(Code::kEndRow) || *at != row) throw IndexOutOfBounds();
    return Code::kEndTo[at - Code::kEndRow];
  } else {
    if (row >= std::size(Code::kEndTo) || Code::kEndTo[row] >= std::size(Code::kDataHow)) throw IndexOutOfBounds();
    return Code::kEndTo[row];
  }
}

// From `row` at the end of the text to the exit, with the calls on the way.
// Raises IndexOutOfBounds for a row that no run enters at the end of the text.
// Inline, as a member defined in the struct would be: g++ weighs the keyword.
template <class Code, class... Direct>
inline Then end_rows([[maybe_unused]] const CalleeBase* const* c, std::size_t row) {
  for (;;) {
    const std::uint32_t step = end_step<Code>(row);
    const std::uint32_t how = Code::kDataHow[step];
    Code::template data_calls<Direct...>(c, chain_of(how), 256u);
    const Then then = then_of(how);
    if (!goes_on(then)) return then;
    row = Code::kDataNext[step];
  }
}

// The same for a grammar with captures (note [generated captures] in
// engine/generated.h): the calls of its chains take where the run stands, p, and
// its OpenCaptures.
template <class Code, class... Direct, class Open>
inline Then end_rows([[maybe_unused]] const CalleeBase* const* c, std::size_t row, const unsigned char* p, Open* o) {
  for (;;) {
    const std::uint32_t step = end_step<Code>(row);
    const std::uint32_t how = Code::kDataHow[step];
    Code::template data_calls<Direct...>(c, chain_of(how), 256u, p, o);
    const Then then = then_of(how);
    if (!goes_on(then)) return then;
    row = Code::kDataNext[step];
  }
}

}  // namespace tabparse::generated
