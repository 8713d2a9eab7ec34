#pragma once
// The lexer shape of large_grammars.h: the tokens of C, as a tokenizer for it
// would be written with the engine, and C source for it to read.

#include <cstddef>
#include <string>
#include <vector>

#include "bench/large/counts.h"
#include "engine/automaton.h"

namespace large {

// Tokens, blanks and comments up to the end of the text; a token cut short by the
// end of the text ends it, as a repetition's operand does (README, "Choice and
// repetition give nothing back"). A name calls Count, or Mark with its place among
// the reserved words (from 1) when it is one, after Hash on each of its letters;
// every other token calls Count; blanks and comments call nothing. A number is read
// as C's preprocessor reads one (a digit or a point and a digit, then digits,
// letters, points and signed exponents), so that 0x1fu and 1.5e-3f are one token.
tabparse::Automaton c_lexer(Counts& counts);

// C's reserved words, the 2023 standard's.
const std::vector<std::string>& c_reserved_words();

// About `bytes` of C source that c_lexer reads whole: one file's text, repeated.
std::string c_text(std::size_t bytes);

}  // namespace large
