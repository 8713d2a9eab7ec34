#pragma once
// CSV of numbers and quoted texts: rows of cells separated by ',', each row ending
// in LF or CRLF (the last one too).
//
//   csv    = row* end
//   row    = cell (',' cell)* (LF | CR LF)
//   cell   = quoted | number
//   quoted = '"' (any byte but '"' | '""')* '"'      may hold ',', line ends and '""'
//   number = ('-' | '+')? digit+ ('.' digit*)?
//
// Every cell holds a number or a quoted text: an empty cell is an error (write ""
// for an empty text). The grammar is the whole text; a row, once begun, is
// committed, and so is each cell after a ',': a row cut short, inside a quoted text
// too, is an error where it stops.
//
// Each cell is captured, a quoted one with its quotes: its handler receives its
// bytes as one view and adds the cell to the row, which is written at its line end.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/automaton.h"
#include "engine/callback.h"
#include "engine/method.h"
#include "examples/common/hand_result.h"

namespace csv {

// The state of a run: the row being read, and what the rows read so far add up
// to. Handlers call its methods with the text of each cell, and at the ',' or the
// line end after it. They are defined here, so that every form of a run (the hand
// loop too) can inline them.
class Reader {
 public:
  // With `out`, each row is written there as CSV again: numbers in their shortest
  // form, texts quoted.
  explicit Reader(std::string* out = nullptr) : out_(out) {}

  // A cell as written: a number, or a quoted text, which begins with its quote, and
  // in which each '"' is doubled.
  void cell(std::string_view cell) {
    if (cell.front() == '"')
      text(cell);
    else
      number(cell);
  }
  void end_cell(int) {
    ++cells_;
    if (out_ != nullptr) row_.push_back(',');
  }
  void end_row(int) {
    ++cells_;
    ++rows_;
    if (out_ != nullptr) write_row();
  }

  std::size_t rows() const { return rows_; }
  std::size_t cells() const { return cells_; }
  double number_sum() const { return number_sum_; }
  std::size_t text_bytes() const { return text_bytes_; }

 private:
  void number(std::string_view number) {
    // The grammar has checked the form; from_chars rounds correctly, but takes no '+'.
    if (number.front() == '+') number.remove_prefix(1);
    double value = 0.0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    number_sum_ += value;
    if (out_ != nullptr) write_number(value);
  }
  void text(std::string_view quoted) {
    // Two quotes around it, and two in it for each of its own.
    const auto quotes = static_cast<std::size_t>(std::count(quoted.begin(), quoted.end(), '"'));
    text_bytes_ += quoted.size() - 2 - (quotes - 2) / 2;
    if (out_ != nullptr) row_.append(quoted);
  }
  void write_number(double number);
  void write_row();

  std::string* out_;
  std::string row_;  // the row so far, written to out_ once it ends
  std::size_t rows_ = 0;
  std::size_t cells_ = 0;
  double number_sum_ = 0.0;
  std::size_t text_bytes_ = 0;
};

using tabparse::Method;

inline constexpr tabparse::CallDirectly<Method<&Reader::cell>, Method<&Reader::end_cell>, Method<&Reader::end_row>>
    kDirect{};

// The rows of a whole text, their handlers calling `reader`.
tabparse::Automaton csv_grammar(Reader& reader);

// The same job by hand: the same calls on `reader`, and the same end, at the text's
// end or at the byte where it goes wrong.
using examples::HandResult;
HandResult hand_parse(std::string_view text, Reader& reader);

}  // namespace csv
