#pragma once
// The kinds of byte in a record: what a key, a text value, a sign and the blanks
// between records are made of. The records grammar, its hand loop and the records
// read byte by byte in the benchmark all read by these.

#include "examples/common/grammar_kit.h"

namespace records {

inline bool is_key_start(int c) { return examples::is_letter(c) || c == '_'; }
inline bool is_key_char(int c) { return is_key_start(c) || examples::is_digit(c); }
inline bool is_text_char(int c) { return is_key_char(c) || c == '.' || c == '+' || c == '-'; }
inline bool is_sign(int c) { return c == '-' || c == '+'; }
inline bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace records
