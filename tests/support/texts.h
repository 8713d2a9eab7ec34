#pragma once
// The texts that exhaustive tests run on.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tabparse::testing {

// Every text of length 0..max_length over `alphabet`, shortest first.
inline std::vector<std::string> texts_over(std::string_view alphabet, std::size_t max_length) {
  std::vector<std::string> texts{""};
  for (std::size_t from = 0, length = 1; length <= max_length; ++length) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i)
      for (char c : alphabet) texts.push_back(texts[i] + c);
    from = to;
  }
  return texts;
}

}  // namespace tabparse::testing
