#pragma once
// Texts that show what a table does, for messages in a grammar's author's terms:
// a readable symbol of each class, the shortest text that leads a run to a place, and short texts that a table accepts whole.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compact.h"
#include "engine/text/symbol.h"

namespace tabparse::detail {

// A symbol of class c that reads well: a letter or digit if the class has one,
// else a printable character, else its lowest; kEndOfInput for the end's class.
int readable_symbol(const SymbolClasses& classes, std::size_t c);

// The shortest text after which a run over `table` reads `symbol` in `row` (with
// no symbol, any), with that symbol; nothing when no run gets there. Texts are
// made of readable symbols.
struct Place {
  std::string before;
  std::optional<int> symbol;
};
std::optional<Place> shortest_way(const CompactTable& table, std::size_t row, std::optional<int> symbol);
// "reading 'c' after \"ab\"", "reading NUL at the start"; with no symbol,
// "after \"ab\"" or "at the start".
std::string describe(const Place& place);

// Up to `limit` short texts that `table` accepts whole, shortest first.
std::vector<std::string> accepted_texts(const CompactTable& table, std::size_t limit);

}  // namespace tabparse::detail
