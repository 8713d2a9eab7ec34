#pragma once
// CSV of numbers and quoted texts: rows of cells separated by ',', each row ending
// in LF or CRLF (the last one too).
//
//   cell   = (quoted | number) (',' | LF | CR LF)
//   quoted = '"' (any byte but '"' | '""')* '"'      may hold ',', line ends and '""'
//   number = ('-' | '+')? digit+ ('.' digit*)?
//
// Every cell holds a number or a quoted text: an empty cell is an error (write ""
// for an empty text). The grammar is one cell; the program runs it once per cell
// (examples/common/units.h).
//
// Nothing is given back, so the grammar is written for that:
// - the terminator follows the choice of content, once, and every alternative but
//   the last can fail only where no later one can start: a quoted text fails only
//   at the end of the text, an unsigned number never once it has its first digit;
//   the signed number comes last, so '-' followed by no digit is an error;
// - a doubled quote is a quote followed by one more quoted part: the repetition of
//   parts starts with '"', which no terminator does, so it stops cleanly.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/automaton.h"
#include "engine/callback.h"
#include "examples/common/grammar_kit.h"
#include "examples/common/hand_result.h"

namespace csv {

// The state of a run: the cell and the row being read, and what the rows read so
// far add up to.
class Reader {
 public:
  // With `out`, each row is written there as CSV again: numbers in their shortest
  // form, texts quoted.
  explicit Reader(std::string* out = nullptr) : out_(out) {}

  void start_text(int);
  void text_char(int c) { value_.push_back(static_cast<char>(c)); }
  void number_char(int c) { value_.push_back(static_cast<char>(c)); }
  void end_cell(int);
  void end_row(int);

  std::size_t rows() const { return rows_; }
  std::size_t cells() const { return cells_; }
  double number_sum() const { return number_sum_; }
  std::size_t text_bytes() const { return text_bytes_; }

 private:
  std::string* out_;
  std::string row_;  // the row so far, written to out_ once it ends
  std::string value_;
  bool is_text_ = false;
  std::size_t rows_ = 0;
  std::size_t cells_ = 0;
  double number_sum_ = 0.0;
  std::size_t text_bytes_ = 0;
};

template <auto kMethod>
using Call = examples::Method<kMethod>;

inline constexpr tabparse::CallDirectly<Call<&Reader::number_char>, Call<&Reader::text_char>, Call<&Reader::end_cell>,
                                        Call<&Reader::start_text>, Call<&Reader::end_row>>
    kDirect{};

// One cell with its terminator, its handlers calling `reader`.
tabparse::Automaton cell_grammar(Reader& reader);

// The same job by hand: the same calls on `reader`. The bytes consumed by the cells
// read whole, and whether the text held nothing else.
using examples::HandResult;
HandResult hand_parse(std::string_view text, Reader& reader);

}  // namespace csv
