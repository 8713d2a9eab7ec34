// The README's picture of the benchmark grammar's compiled table cannot go stale:
// docs/numbers.dot is what the engine dumps today, and docs/numbers.svg shows that
// graph. bash scripts/picture.sh redraws both.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/compile.h"
#include "engine/dump.h"
#include "numbers/number_grammar.h"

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

// Every text the graph shows, sorted: its node names and its edge labels. Reads
// the lines the dump writes: `  N [...];` and `  N -> M [label="..."];`.
std::vector<std::string> dot_texts(const std::string& dot) {
  std::vector<std::string> texts, nodes;
  std::istringstream lines(dot);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  ") || line.size() < 3 || line[2] < '0' || line[2] > '9') continue;
    std::istringstream words(line);
    std::string from, arrow, to;
    words >> from >> arrow >> to;
    nodes.push_back(from);
    if (arrow != "->") continue;
    nodes.push_back(to);
    const std::size_t open = line.find("[label=\"");
    const std::size_t close = line.rfind("\"];");
    if (open == std::string::npos || close == std::string::npos || close < open + 8) continue;
    std::string label;
    for (std::size_t i = open + 8; i < close; ++i) label += line[i] == '\\' ? line[++i] : line[i];
    texts.push_back(label);
  }
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  texts.insert(texts.end(), nodes.begin(), nodes.end());
  std::sort(texts.begin(), texts.end());
  return texts;
}

// `text` with the SVG's character references read: &#NN; and the named ones.
std::string unescape(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string::npos;
    if (end == std::string::npos) {
      plain += text[i];
      continue;
    }
    const std::string name = text.substr(i + 1, end - i - 1);
    if (name.starts_with('#')) plain += static_cast<char>(std::stoi(name.substr(1)));
    else if (name == "amp") plain += '&';
    else if (name == "lt") plain += '<';
    else if (name == "gt") plain += '>';
    else if (name == "quot") plain += '"';
    else if (name == "apos") plain += '\'';
    else plain += text.substr(i, end - i + 1);
    i = end;
  }
  return plain;
}

// Every <text> element of an SVG, read, sorted.
std::vector<std::string> svg_texts(const std::string& svg) {
  std::vector<std::string> texts;
  for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at)) {
    const std::size_t open = svg.find('>', at) + 1;
    const std::size_t close = svg.find("</text>", open);
    if (open == 0 || close == std::string::npos) break;
    texts.push_back(unescape(svg.substr(open, close - open)));
    at = close;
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
