#pragma once
// Large grammars for measuring generated code against the Program and against a
// lexer generator (scripts/large_grammars.sh):
//
//   keywords N  N random words of 3..10 letters (the words of tools/grammar_probe),
//               joined by one alt over a list, each followed by a space, repeated:
//               many(seq(alt(words), ' ')), a direct handler counting the words.
//               alt commits to the first word that reads the first letter, so only
//               a few dozen of the words can ever be read: the text is made of those
//   trie N      N distinct words of the same draws as one keywords(...) set, the
//               way a keyword set is written, followed by a space, repeated: every
//               word is found, and the text is made of all of them
//   lexer       the tokens of C: names, the language's reserved words told apart
//               from them (a handler per word), numbers, characters and strings
//               with escapes, both kinds of comment, every operator, blanks; a
//               direct handler per kind of token, one taking each letter of a name
//   heads       HTTP/1.1 request heads: methods, targets, header fields whose names
//               are told apart among a hundred standard ones, values to the end
//               of the line; a direct handler per method, name, value and head, one
//               taking each byte of a target
//
// Each comes with a text that the grammar accepts whole, and the word list for the
// lexer generator (empty for the lexer and the heads).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bench/large/counts.h"
#include "engine/automaton.h"
#include "engine/compact.h"

namespace large {

enum class Shape { Keywords, Trie, Lexer, Heads };

// The shapes made of a word list, each word followed by a space in the text.
constexpr bool is_word_list(Shape shape) { return shape == Shape::Keywords || shape == Shape::Trie; }

// The shape that `name` names; InvalidArgument for another name.
Shape shape_named(std::string_view name);

struct Grammar {
  tabparse::Automaton automaton;
  std::vector<std::string> words;  // the word list, for the lexer generator
};

// The grammar of `shape` over `count` words (the lexer and the heads take no count), its
// handlers counting into `counts`.
Grammar grammar(Shape shape, std::size_t count, Counts& counts);

// About `bytes` of text that `g` accepts whole: words (for keywords, those that a
// run reaches; for trie, all of them) at random, C source for the lexer, or request
// heads.
std::string text(Shape shape, const Grammar& g, Counts& counts, std::size_t bytes);
// The same, given `table`, g's automaton compiled (which g need not hold any more):
// a keyword set's words are tried by a Parser over it, with no second compile.
std::string text(Shape shape, const Grammar& g, const tabparse::CompactTable& table, Counts& counts,
                 std::size_t bytes);

}  // namespace large
