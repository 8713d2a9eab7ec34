#pragma once
// key=value records: `id=42;temp=-3.5;name=abc;`, each record ending with ';',
// records separated by nothing or by blanks and line ends.
//
//   records = record* end
//   record  = key '=' (text | number) ';' blank*
//   key     = letter (letter | digit | '_')*          letter: a..z, A..Z, '_'
//   text    = letter (letter | digit | '_' | '.' | '+' | '-')*
//   number  = ('-' | '+')? digit+ ('.' digit+)?
//
// The grammar is the whole text. A record is decided by its first byte and, once
// begun, committed: a record cut short, at the end of the text too, is an error
// where it stops, not the end of the records. So is a fraction: a '.' must be
// followed by digits (`3.;` is an error at the ';', not the number 3).
//
// The key and the value, text or number, are captured: their handlers receive the
// bytes as one view. They only keep them; the record is counted and written at its
// ';', so that a record cut short writes nothing.

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/automaton.h"
#include "engine/callback.h"
#include "engine/method.h"
#include "examples/common/hand_result.h"

namespace records {

// The state of a run: the record being read, and what the records read so far
// add up to. Handlers call its methods with the text of a key and of a value, and
// at the ';' that ends a record. They are defined here, so that every form of a run
// (the hand loop too) can inline them.
class Reader {
 public:
  // With `out`, each record is written there as a line: `key = 42` or `key = "text"`.
  explicit Reader(std::string* out = nullptr) : out_(out) {}

  void key(std::string_view key) { key_.assign(key); }
  // A text, which begins with a letter, or a number, with a sign or a digit.
  void value(std::string_view value) {
    is_text_ = value.front() != '+' && value.front() != '-' && (value.front() < '0' || value.front() > '9');
    if (is_text_) {
      value_.assign(value);
      return;
    }
    // The grammar has checked the form; from_chars rounds correctly, but takes no '+'.
    if (value.front() == '+') value.remove_prefix(1);
    std::from_chars(value.data(), value.data() + value.size(), number_);
  }
  void end_record(int) {
    ++records_;
    if (is_text_)
      text_bytes_ += value_.size();
    else
      number_sum_ += number_;
    if (out_ != nullptr) write_record();
  }

  std::size_t records() const { return records_; }
  double number_sum() const { return number_sum_; }
  std::size_t text_bytes() const { return text_bytes_; }

 private:
  void write_record();
  void write(std::string_view shown);

  std::string* out_;
  std::string key_;
  std::string value_;  // the text of a record, kept until its ';'
  double number_ = 0.0;
  bool is_text_ = false;
  std::size_t records_ = 0;
  double number_sum_ = 0.0;
  std::size_t text_bytes_ = 0;
};

using tabparse::Method;

// Parsers built from records_grammar call every handler directly.
inline constexpr tabparse::CallDirectly<Method<&Reader::key>, Method<&Reader::value>, Method<&Reader::end_record>>
    kDirect{};

// The records of a whole text, their handlers calling `reader`.
tabparse::Automaton records_grammar(Reader& reader);

// The same job as a run of records_grammar, by hand: the same calls on `reader`,
// and the same end, at the text's end or at the byte where it goes wrong.
using examples::HandResult;
HandResult hand_parse(std::string_view text, Reader& reader);

}  // namespace records
