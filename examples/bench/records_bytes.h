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

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/automaton.h"
#include "engine/callback.h"
#include "engine/method.h"
#include "examples/common/grammar_kit.h"

namespace records_bytes {

// The state of a run: the record being read, and what the records read so far
// add up to. Handlers call its methods; it never sees the text itself.
class Reader {
 public:
  // With `out`, each record is written there as a line: `key = 42` or `key = "text"`.
  explicit Reader(std::string* out = nullptr) : out_(out) {}

  void key_start(int c);
  void key_char(int c) { key_.push_back(static_cast<char>(c)); }
  void value_char(int c) { value_.push_back(static_cast<char>(c)); }
  void end_text(int);
  void end_number(int);

  std::size_t records() const { return records_; }
  double number_sum() const { return number_sum_; }
  std::size_t text_bytes() const { return text_bytes_; }

 private:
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
