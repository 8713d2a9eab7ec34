#pragma once
// The records of examples/records/records.h read as they were before handlers
// received captured text: every byte of a key or a value is handed to a handler of
// its own, which appends it to a string. The benchmark times this grammar beside
// the one with captures, to show what a capture costs against what it replaces.
//
//   records = record* end
//   record  = key '=' (text | number) ';' blank*
//   key     = letter (letter | digit | '_')*          letter: a..z, A..Z, '_'
//   text    = letter (letter | digit | '_' | '.' | '+' | '-')*
//   number  = ('-' | '+')? digit+ ('.' digit+)?
//

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/automaton.h"
#include "engine/callback.h"
#include "engine/method.h"
#include "examples/common/grammar_kit.h"

namespace records_bytes {

// The state of a run: the record being read, and what the records read so far
// add up to. Handlers call its methods; it never sees the text itself. They are
// defined here, as records::Reader's are, so that the two differ in their
// handlers alone.
class Reader {
 public:
  // With `out`, each record is written there as a line: `key = 42` or `key = "text"`.
  explicit Reader(std::string* out = nullptr) : out_(out) {}

  void key_start(int c) {
    key_.assign(1, static_cast<char>(c));
    value_.clear();
  }
  void key_char(int c) { key_.push_back(static_cast<char>(c)); }
  void value_char(int c) { value_.push_back(static_cast<char>(c)); }
  void end_text(int) {
    ++records_;
    text_bytes_ += value_.size();
    if (out_ != nullptr) write('"' + value_ + '"');
  }
  void end_number(int) {
    // The grammar has checked the form; from_chars rounds correctly, but takes no '+'.
    const char* first = value_.data() + (value_.front() == '+' ? 1 : 0);
    double number = 0.0;
    std::from_chars(first, value_.data() + value_.size(), number);
    ++records_;
    number_sum_ += number;
    if (out_ != nullptr) write_number(number);
  }

  std::size_t records() const { return records_; }
  double number_sum() const { return number_sum_; }
  std::size_t text_bytes() const { return text_bytes_; }

 private:
  void write_number(double number);
  void write(std::string_view shown);

  std::string* out_;
  std::string key_;
  std::string value_;
  std::size_t records_ = 0;
  double number_sum_ = 0.0;
  std::size_t text_bytes_ = 0;
};

using tabparse::Method;

// Parsers built from records_grammar call every handler directly.
inline constexpr tabparse::CallDirectly<Method<&Reader::value_char>, Method<&Reader::key_char>,
                                        Method<&Reader::key_start>, Method<&Reader::end_number>,
                                        Method<&Reader::end_text>>
    kDirect{};

// The records of a whole text, their handlers calling `reader`.
tabparse::Automaton records_grammar(Reader& reader);

}  // namespace records_bytes
