#pragma once
// Fingerprint: every step of a table written down in a form that outlives the
// process that built it, so that code generated from one table can tell, in
// another process, whether a Parser's table is that table.
//
// A print holds the table's classes of symbols and each row's steps class by
// class, so it grows with the rows times the classes, not times 257. A step is
// its move, its target and its callee. Callees are told apart by position, not
// address: the i-th callee is the i-th distinct one met reading the table row by
// row, symbol by symbol; each is recorded with its name, its place among the
// types that the parser calls directly (call_place), which decides how generated
// code calls it, and for a capture's step its kind and slot. Two tables whose classes differ but whose steps agree
// at every symbol print differently and still match (note [fingerprint text]).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/callback.h"
#include "engine/compact.h"

namespace tabparse::detail {

// A callee as a print records it. The name is held whole, NUL and every byte.
struct CalleeFingerprint {
  std::string_view name;
  std::size_t place;  // call_place among the parser's direct types, or kNotDirect
  // For a capture's step, slot << 2 | its kind (capture_code, engine/run/captures.h);
  // 0 for any other callee.
  std::uint32_t capture = 0;
  friend bool operator==(const CalleeFingerprint&, const CalleeFingerprint&) = default;
};

// The print of a whole table: its classes and steps as text (note [fingerprint text]),
// and its callees in the order the steps number them. Names point into the
// table's callees.
struct TableFingerprint {
  std::size_t rows = 0;
  std::string steps;
  std::vector<const CalleeBase*> callees;
  std::vector<CalleeFingerprint> callee_fingerprints;
};

// The print of `table` for a parser that calls the types of `direct`
// (CallDirectly::types) directly.
TableFingerprint fingerprint(const CompactTable& table, std::span<const void* const> direct);

// Checks that `table`, called with `direct`, prints as `rows`, `steps` and
// `callees` (what generated code was made from) and returns the table's callees
// in the print's order. Raises GeneratedCodeMismatch naming the first state and
// symbol whose step differs, or the first row that one side lacks.
std::vector<const CalleeBase*> match_fingerprint(const CompactTable& table, std::span<const void* const> direct,
                                                 std::size_t rows, std::string_view steps,
                                                 std::span<const CalleeFingerprint> callees);

// note [fingerprint text]
// The steps are numbers written five bits to a character of the base-64 alphabet,
// the sixth bit saying that more follow, so the text is a plain string literal
// that a compiler reads as fast as it reads anything. First the classes: runs of
// codes of one class, as (class, length) pairs up to 256 codes. Then each row,
// either whole (0, then runs of neighbouring classes with equal steps, as
// (length, move, target, callee)) or as an earlier row much like it
// (engine/run/similar_rows.h: how many rows back, the count of runs where they
// differ, and each as (classes skipped, length, move, target, callee)).
// Binding decodes row by row: it compares class by class when both sides
// have the same classes (the emitter merges equal columns, as construction does)
// and symbol by symbol otherwise, so either way it names the first symbol that
// differs.

}  // namespace tabparse::detail

namespace tabparse {

// Generated code records its callees as tabparse::CalleeFingerprint.
using CalleeFingerprint = detail::CalleeFingerprint;

}  // namespace tabparse
