#pragma once
// The large grammars' jobs (bench/large/large_grammars.h) done by the tools a user
// would pick instead of this engine: each peer reads the shape's text and counts
// into large::Counts what the grammar's handlers count there, the hashed bytes and
// marks in the same order, so that its counts equal a run's on any text the
// grammar reads whole. large_peers times them (scripts/large_peers.sh).
//
// Where a text is not read whole, a peer may part from the grammar: the lexer
// generators take the longest match where the grammar commits to its first
// alternative, a peer rejects a token or head cut short by the end of the text,
// and http-parser takes some heads that the grammar refuses. The timed texts are
// read whole by all.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/large/large_grammars.h"

namespace large_peers {

// A text followed by two zero bytes: the end sentinel that the generated lexers
// stop at (flex needs two). flex writes into the text as it reads and puts back
// what it wrote, so a peer takes the text mutable.
class PaddedText {
 public:
  explicit PaddedText(std::string_view text) : bytes_(text), size_(text.size()) { bytes_.append(2, '\0'); }
  char* data() { return bytes_.data(); }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::string bytes_;
  std::size_t size_;
};

// One peer under the name the table shows: false when it rejects the text.
struct Peer {
  std::string name;
  std::function<bool(PaddedText& text, large::Counts& counts)> run;
};

// The peers this build has for `shape`, made for the grammar `g` (a word list's
// matchers are compiled from its words). re2c's word-list matchers are made for
// one list at a time by scripts/large_peers.sh, so they are none of these.
std::vector<Peer> peers_of(large::Shape shape, const large::Grammar& g);

// The peers the build left out and why, one per line ("" when none was).
std::string_view skipped_peers();

// The C lexer (bench/large/c_lexer.h).
bool flex_c_lexer(PaddedText& text, large::Counts& counts);  // flex -Cf
bool re2c_c_lexer(PaddedText& text, large::Counts& counts);  // re2c

// The request heads (bench/large/http_heads.h).
bool http_parser_heads(std::string_view text, large::Counts& counts);  // http-parser's callbacks
bool sse2_heads(std::string_view text, large::Counts& counts);         // a hand loop over SSE2 scans

}  // namespace large_peers
