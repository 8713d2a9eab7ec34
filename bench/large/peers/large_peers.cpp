/*
 * Lists the peers for a shape, as the LARGE_PEERS_ macros choose them at compile time; with none
 * set for a shape, its list is empty.
 */
#include "bench/large/peers/large_peers.h"

#include <memory>

#if LARGE_PEERS_HYPERSCAN
#include "bench/large/peers/words_hyperscan.h"
#endif

namespace large_peers {

std::vector<Peer> peers_of(large::Shape shape, [[maybe_unused]] const large::Grammar& g) {
  std::vector<Peer> peers;
  switch (shape) {
    case large::Shape::Lexer:
#if LARGE_PEERS_RE2C
      peers.push_back({"re2c", re2c_c_lexer});
#endif
#if LARGE_PEERS_FLEX
      peers.push_back({"flex -Cf", flex_c_lexer});
#endif
      break;
    case large::Shape::Heads:
#if LARGE_PEERS_SSE2
      // The peer is handed the view, which leaves out the two padding zero bytes.
      peers.push_back({"SSE2 hand loop", [](PaddedText& text, large::Counts& counts) {
                         return sse2_heads(text.view(), counts);
                       }});
#endif
#if LARGE_PEERS_HTTP_PARSER
      peers.push_back({"http-parser", [](PaddedText& text, large::Counts& counts) {
                         return http_parser_heads(text.view(), counts);
                       }});
#endif
      break;
    case large::Shape::Keywords:
    case large::Shape::Trie: {
#if LARGE_PEERS_HYPERSCAN
      // std::function needs a callable it can copy and HyperscanWords cannot be copied, so copies
      // of the peer share one matcher, which lives as long as the last of them.
      auto matcher = std::make_shared<HyperscanWords>(g.words);
      peers.push_back({"Hyperscan (literals)", [matcher](PaddedText& text, large::Counts& counts) {
                         counts.tokens += matcher->count(text.view());
                         // Nothing is rejected here: bytes that form no listed word show only as a
                         // lower token count.
                         return true;
                       }});
#endif
      break;
    }
  }
  return peers;
}

std::string_view skipped_peers() { return LARGE_PEERS_SKIPPED; }

}  // namespace large_peers
