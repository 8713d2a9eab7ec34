// The README's picture of the benchmark grammar's compiled table cannot go stale:
// docs/numbers.dot is what the engine dumps today, and docs/numbers.svg shows that
// graph. bash scripts/picture.sh redraws both.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/number_grammar.h"
#include "engine/compile.h"
#include "engine/dump.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const std::string kDot = slurp(TABPARSE_DOCS_DIR "/numbers.dot");
const std::string kSvg = slurp(TABPARSE_DOCS_DIR "/numbers.svg");

TEST(Picture, DotIsWhatTheEngineDumps) {
  ASSERT_FALSE(kDot.empty()) << "no " TABPARSE_DOCS_DIR "/numbers.dot";
  EXPECT_EQ(kDot, tabparse::to_dot(tabparse::compile(numbers_bench::numbers())))
      << "docs/numbers.dot is stale: bash scripts/picture.sh redraws it";
}

// Every text the graph shows, sorted: its node names and its edge labels.
std::vector<std::string> dot_texts(const std::string& dot) {
  std::vector<std::string> texts;
  const std::regex node(R"re(^  (\d+) \[)re");
  const std::regex edge(R"re(^  (\d+) -> (\d+) \[label="((?:[^"\\]|\\.)*)"\];$)re");
  std::vector<std::string> nodes;
  std::smatch m;
  std::istringstream lines(dot);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, m, node)) {
      nodes.push_back(m[1]);
    } else if (std::regex_search(line, m, edge)) {
      nodes.push_back(m[1]);
      nodes.push_back(m[2]);
      std::string label;
      const std::string escaped = m[3];
      for (std::size_t i = 0; i < escaped.size(); ++i) label += escaped[i] == '\\' ? escaped[++i] : escaped[i];
      texts.push_back(label);
    }
  }
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  texts.insert(texts.end(), nodes.begin(), nodes.end());
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Every <text> element of an SVG, with its entities read, sorted.
std::vector<std::string> svg_texts(const std::string& svg) {
  std::vector<std::string> texts;
  const std::regex text("<text[^>]*>([^<]*)</text>"), entity("&(#(\\d+)|amp|lt|gt|quot|apos);");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it) {
    const std::string raw = (*it)[1];
    std::string plain;
    auto last = raw.cbegin();
    for (auto e = std::sregex_iterator(raw.begin(), raw.end(), entity); e != std::sregex_iterator(); ++e) {
      plain.append(last, raw.cbegin() + e->position());
      const std::string name = (*e)[1];
      plain += name == "amp" ? '&' : name == "lt" ? '<' : name == "gt" ? '>' : name == "quot" ? '"'
             : name == "apos" ? '\'' : static_cast<char>(std::stoi((*e)[2]));
      last = raw.cbegin() + e->position() + e->length();
    }
    plain.append(last, raw.cend());
    texts.push_back(plain);
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

TEST(Picture, SvgShowsTheDot) {
  ASSERT_FALSE(kSvg.empty()) << "no " TABPARSE_DOCS_DIR "/numbers.svg";
  const std::vector<std::string> shown = dot_texts(kDot);
  ASSERT_GT(shown.size(), 20u) << "the DOT text did not read as a graph";
  EXPECT_EQ(svg_texts(kSvg), shown) << "docs/numbers.svg is not drawn from docs/numbers.dot: bash scripts/picture.sh";
}

}  // namespace
