// Times the peers of a large grammar (large_peers.h) on its text, as written by
// large_emit: checks first that each reads the text whole with the counts of a
// run of the grammar's Program, then times ROUNDS runs of each, the peers in turn
// within each round, and prints each peer's median, a line each:
// NAME<tab>MB/s. Run by scripts/large_peers.sh.
//
//   large_peers keywords|trie|lexer|heads N TEXT.txt [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/large/large_grammars.h"
#include "bench/large/peers/large_peers.h"
#include "engine/parser.h"

namespace {

bool same(const large::Counts& a, const large::Counts& b) {
  return a.tokens == b.tokens && a.marked == b.marked && a.hash == b.hash;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: large_peers keywords|trie|lexer|heads N TEXT.txt [ROUNDS]\n");
    return 2;
  }
  try {
    const large::Shape shape = large::shape_named(argv[1]);
    const int rounds = std::max(1, argc > 4 ? std::atoi(argv[4]) : 5);
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[3]);
    large_peers::PaddedText text(
        std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});

    large::Counts counts;
    const large::Grammar grammar = large::grammar(shape, std::strtoul(argv[2], nullptr, 10), counts);
    const std::vector<large_peers::Peer> peers = large_peers::peers_of(shape, grammar);
    {
      const auto parser =
          tabparse::make_parser([] { return true; }, [] { return false; }, grammar.automaton, large::Direct{});
      counts = {};
      if (!parser(text.view()) || counts.tokens == 0) throw std::runtime_error("the grammar rejects the text");
    }
    const large::Counts expected = counts;
    for (const large_peers::Peer& peer : peers) {
      large::Counts by_peer;
      if (!peer.run(text, by_peer) || !same(by_peer, expected))
        throw std::runtime_error(peer.name + " rejects the text or counts otherwise than the grammar (" +
                                 std::to_string(by_peer.tokens) + " tokens, " + std::to_string(expected.tokens) +
                                 " by the grammar)");
    }

    std::vector<std::vector<double>> seconds(peers.size());
    bool read = true;
    for (int round = 0; round < rounds; ++round)
      for (std::size_t i = 0; i < peers.size(); ++i) {
        large::Counts sink;
        const auto start = std::chrono::steady_clock::now();
        read &= peers[i].run(text, sink);
        seconds[i].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
    const double mb = static_cast<double>(text.size()) / 1e6;
    for (std::size_t i = 0; i < peers.size(); ++i)
      std::printf("%s\t%.1f%s\n", peers[i].name.c_str(), mb / median(seconds[i]), read ? "" : " (rejected)");
    if (!large_peers::skipped_peers().empty())
      std::fprintf(stderr, "large_peers: not built:\n%s", std::string(large_peers::skipped_peers()).c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "large_peers: %s\n", e.what());
    return 1;
  }
}
