// The large grammars' peers (bench/large/peers) count what the grammar's handlers
// count, on texts the grammar reads whole where a difference in reading would
// show, and on the shapes' own texts, as large_peers checks before it times them.

#include "bench/large/peers/large_peers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/large/c_lexer.h"
#include "bench/large/http_heads.h"
#include "bench/large/large_grammars.h"
#include "bench/large/peers/header_names.h"
#include "engine/parser.h"

#if LARGE_PEERS_HYPERSCAN
#include "bench/large/peers/words_hyperscan.h"
#endif
#if LARGE_PEERS_RE2C_SAMPLES
long re2c_keywords300_words(const unsigned char* YYCURSOR, const unsigned char* YYLIMIT);
long re2c_trie300_words(const unsigned char* YYCURSOR, const unsigned char* YYLIMIT);
#endif

namespace large_peers {
namespace {

struct Read {
  bool accepted;
  large::Counts counts;
};

Read by_grammar(const large::Grammar& g, large::Counts& counts, const std::string& text) {
  const auto parser = tabparse::make_parser([] { return true; }, [] { return false; }, g.automaton, large::Direct{});
  counts = {};
  const bool accepted = parser(text);
  return {accepted, counts};
}

Read by_peer(const Peer& peer, const std::string& text) {
  PaddedText padded(text);
  Read r{false, {}};
  r.accepted = peer.run(padded, r.counts);
  // flex puts back what it wrote into the text.
  EXPECT_EQ(padded.view(), text) << peer.name;
  return r;
}

// Every peer of the shape reads each text whole with the grammar's counts, and
// rejects each of `rejected`.
void expect_peers_agree(large::Shape shape, const std::vector<std::string>& texts,
                        const std::vector<std::string>& rejected, std::size_t peers_built) {
  large::Counts counts;
  const large::Grammar g = large::grammar(shape, 0, counts);
  const std::vector<Peer> peers = peers_of(shape, g);
  if (skipped_peers().empty()) {
    EXPECT_EQ(peers.size(), peers_built);
  }
  for (const std::string& text : texts) {
    const Read expected = by_grammar(g, counts, text);
    ASSERT_TRUE(expected.accepted) << text;
    for (const Peer& peer : peers) {
      const Read r = by_peer(peer, text);
      EXPECT_TRUE(r.accepted) << peer.name << " on " << text.substr(0, 200);
      EXPECT_EQ(r.counts.tokens, expected.counts.tokens) << peer.name << " on " << text.substr(0, 200);
      EXPECT_EQ(r.counts.marked, expected.counts.marked) << peer.name << " on " << text.substr(0, 200);
      EXPECT_EQ(r.counts.hash, expected.counts.hash) << peer.name << " on " << text.substr(0, 200);
    }
  }
  for (const std::string& text : rejected) {
    EXPECT_FALSE(by_grammar(g, counts, text).accepted) << text;
    for (const Peer& peer : peers) EXPECT_FALSE(by_peer(peer, text).accepted) << peer.name << " on " << text;
  }
}

TEST(LargePeers, CLexer) {
  // Every reserved word, and names that begin or go on like one: a wrong mark or
  // a wrong place in the list shows in the hash.
  std::string words, near;
  for (const std::string& w : large::c_reserved_words()) {
    words += w + ' ';
    near += w.substr(0, w.size() - 1) + ' ' + w + "x " + w + "_1 ";
  }
  expect_peers_agree(large::Shape::Lexer,
                     {"", "for", "format fo f", words, near, "int8_t i;", "static_assert(sizeof(int) == 4);",
                      "x+=1", "a->b ... .5 0x1fu 1.5e-3f 0.75f 1e+5 1..2 .5e-", "<<= >>= << >> <= ## :: ! != ~",
                      "a-->b a--b &&= ||| +++ ->= %= ^= *= == =",
                      "/* a **/ x // y */ z\n/**/ /***/ /* / * */", "a / b /= c // \t\x80\xff\r\n",
                      "\"a\\\"b\" '\\'' 'x' \"\\\\\" \"\t\xe9\" '\xe9' \"\"", "\v\f\r\n\t ",
                      large::c_text(1), large::c_text(30000)},
                     {"@", "a @ b", "x = \"a\nb\"", "'a\n'", "'' x", "a ` b", "0x1f$", std::string("a\0b", 3)},
                     2);
}

TEST(LargePeers, RequestHeads) {
  // Each method, in heads that HTTP/1.0 ends without keep-alive.
  std::string methods;
  for (const std::string_view m : kMethods) methods += std::string(m) + " /" + std::string(m) + " HTTP/1.0\r\n\r\n";
  expect_peers_agree(
      large::Shape::Heads,
      {
          "",
          "GET / HTTP/1.1\r\nHost: a\r\n\r\n",
          "POST /a?b=c HTTP/1.0\r\n\r\nHEAD /x HTTP/1.1\r\n\r\n",
          "GET / HTTP/1.1\r\nAccept-: x\r\nAccept-Encodingx: y\r\nX-Tenant: 7\r\nA-IM: 1\r\n\r\n",
          "GET / HTTP/1.1\r\nSec-CH-UA: 1\r\nSec-CH-UA-Mobile: ?0\r\nSec-CH-UA-M: 2\r\n\r\n",
          "GET / HTTP/1.1\r\nhost: a\r\nHOST: b\r\nX-Odd!#$%&'*+-.^_`|~: c\r\n\r\n",  // as written
          "GET / HTTP/1.1\r\nHost:\r\nVia:\t  1.1 p\xe9\t\r\n\r\n",  // values may be empty
          // a target and a value longer than 16 bytes, their ends found 16 bytes at a time
          "GET /" + std::string(40, 'a') + " HTTP/1.1\r\nUser-Agent: " + std::string(37, 'b') + "\r\n\r\n",
          methods,
          large::http_text(1),
          large::http_text(50000),
      },
      {}, 2);

  // The hand loop is written to the grammar and rejects what it rejects; http-parser
  // takes some of these (two spaces, HTTP/2.0, bare line feeds) as a lenient server would.
  large::Counts counts;
  const large::Grammar g = large::grammar(large::Shape::Heads, 0, counts);
  const std::string long_name = "GET / HTTP/1.1\r\n" + std::string(20, 'N') + "\x01: a\r\n\r\n";
  const std::string long_value = "GET / HTTP/1.1\r\nHost: " + std::string(20, 'v') + "\x7f\r\n\r\n";
  for (const std::string& text :
       {std::string("get / HTTP/1.1\r\n\r\n"), std::string("GET  / HTTP/1.1\r\n\r\n"),
        std::string("GET / HTTP/2.0\r\n\r\n"), std::string("GET / HTTP/1.1\nHost: a\n\n"),
        std::string("GET / HTTP/1.1\r\nHost a\r\n\r\n"), std::string("GET / HTTP/1.1\r\nHo st: a\r\n\r\n"),
        std::string("GET / HTTP/1.1\r\nHost: a\rb\r\n\r\n"), std::string("GET / HTTP/1.1\r\n: a\r\n\r\n"),
        std::string("GET / HTTP/1.1\r\nX(: a\r\n\r\n"), std::string("GETS / HTTP/1.1\r\n\r\n"),
        std::string("GET /\x80 HTTP/1.1\r\n\r\n"), std::string("GET / HTTP/1.1\r\nHost: a\r\n"), long_name,
        long_value}) {
    // Each stop found among the last bytes, one at a time, and among 16 at once.
    large::Counts by_loop;
    EXPECT_FALSE(sse2_heads(text, by_loop)) << text;
    EXPECT_FALSE(sse2_heads(text + "GET /" + std::string(32, 'p') + " HTTP/1.1\r\n\r\n", by_loop)) << text;
    // Only the head cut short is read by the grammar (which ends there).
    if (text != "GET / HTTP/1.1\r\nHost: a\r\n") {
      EXPECT_FALSE(by_grammar(g, counts, text).accepted) << text;
    }
  }
}

TEST(LargePeers, StandardHeadersAreFoundAsWritten) {
  const std::vector<std::string>& names = large::http_header_names();
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(standard_header(names[i]), i + 1) << names[i];
  for (const char* other : {"", "host", "HOST", "Hos", "Hostx", "X-Tenant", "Sec-CH-UA-M", "A"})
    EXPECT_EQ(standard_header(other), 0u) << other;
}

TEST(LargePeers, WordLists) {
  for (const large::Shape shape : {large::Shape::Keywords, large::Shape::Trie}) {
    large::Counts counts;
    const large::Grammar g = large::grammar(shape, 300, counts);
    const std::string text = large::text(shape, g, counts, 20000);
    const Read expected = by_grammar(g, counts, text);
    ASSERT_TRUE(expected.accepted);
    const std::vector<Peer> peers = peers_of(shape, g);
    if (skipped_peers().empty()) {
      EXPECT_EQ(peers.size(), 1u);
    }
    for (const Peer& peer : peers) {
      const Read r = by_peer(peer, text);
      EXPECT_TRUE(r.accepted) << peer.name;
      EXPECT_EQ(r.counts.tokens, expected.counts.tokens) << peer.name;
    }
#if LARGE_PEERS_RE2C_SAMPLES
    const auto* begin = reinterpret_cast<const unsigned char*>(text.c_str());
    const long words = shape == large::Shape::Trie ? re2c_trie300_words(begin, begin + text.size())
                                                   : re2c_keywords300_words(begin, begin + text.size());
    EXPECT_EQ(words, static_cast<long>(expected.counts.tokens));
#endif
  }
}

#if LARGE_PEERS_HYPERSCAN
TEST(LargePeers, HyperscanCountsWordsWhereTheyBegin) {
  // Words inside words, a word listed twice, and one at the text's very start.
  HyperscanWords words({"ab", "b", "abc", "b", "c"});
  EXPECT_EQ(words.count("ab b abc b c "), 5u);
  EXPECT_EQ(words.count("abc"), 0u);  // no space after it
  EXPECT_EQ(words.count(""), 0u);
  EXPECT_THROW(HyperscanWords({}), std::runtime_error);
}
#endif

TEST(LargePeers, EveryPeerBuilt) {
  // A build without some tool leaves its peer out (TABPARSE_REQUIRE_PEERS makes that
  // an error, as CI has it); say so rather than pass as if it had been checked.
  if (!skipped_peers().empty()) GTEST_SKIP() << "not built:\n" << skipped_peers();
}

}  // namespace
}  // namespace large_peers
