#pragma once
// Texts that show what a table does, for messages in a grammar's author's terms:
// a readable symbol of each class, the shortest text that leads a run to a place,
// and sets of symbols (texts are quoted by engine/text/symbol.h).

#include <cstddef>
#include <cstdint>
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
// Whether byte `code` reads better than byte `other` by that measure.
bool reads_better(int code, int other);

// 9,998.
std::string counted(std::size_t n);

// For each class, the shortest text after which a run over `table` reads a symbol
// of that class in `row`; nothing for a class no run gets there with. Texts are
// made of readable symbols.
std::vector<std::optional<std::string>> ways_to(const CompactTable& table, std::size_t row);
// "after \"ab\"", or "at the start" for the empty text; a long text by its two
// ends and its length.
std::string after(std::string_view before);
// A text quoted whole when short, else as after() writes it: "the 1,000 bytes
// \"abab...\" ... \"...abab\"".
std::string abbreviated(std::string_view text);

// For each row of a table and each class, the shortest text that begins with a
// symbol of the class (the empty text for the end's class) and over which a run
// from the row accepts, having consumed all of it: what the rest of a grammar
// reads from a place on to its end. Found once for all rows, from the accepting
// steps back, in time and memory of the rows times the classes. Refers to the
// table, which must outlive it.
class Completions {
 public:
  explicit Completions(const CompactTable& table);
  // The text from `row` whose first symbol is `symbol` (kEndOfInput for none);
  // nothing when no run from there accepts. Its other symbols are readable.
  std::optional<std::string> from(std::size_t row, int symbol) const;
  // The shortest from `row` whatever its first symbol.
  std::optional<std::string> from_row(std::size_t row) const;

 private:
  const CompactTable& table_;
  std::vector<std::uint32_t> cost_;  // by row * width + class: the symbols read; kNone where none accepts
  std::vector<std::uint32_t> best_;  // by row: the class of its cheapest entry
  std::vector<int> symbol_of_;       // by class: a readable symbol
};

// Symbols (0..255 and kEndOfInput, `symbols[code]` for each) as a message writes
// them: "'0'..'9', ';' or end of text", "any byte but 'a', or end of text", "any
// byte".
std::string describe_symbol_set(const std::vector<bool>& symbols);

}  // namespace tabparse::detail
