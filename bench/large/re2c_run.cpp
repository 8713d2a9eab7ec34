// Times re2c's matcher for a word list (bench/large/re2c_words.sh) on the text of
// large_emit: checks that it counts every word, then prints the median of ROUNDS
// runs in MB/s. Linked by scripts/large_grammars.sh with the matcher's object.
//
//   re2c_run TEXT.txt [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

long re2c_words(const unsigned char* YYCURSOR, const unsigned char* YYLIMIT);

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: re2c_run TEXT.txt [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::ifstream in(argv[1], std::ios::binary);
  // The matcher stops at a zero byte at its limit: the text is followed by one.
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t size = text.size();
  text.push_back('\0');
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const long words = static_cast<long>(std::count(text.begin(), text.end(), ' '));
  if (words == 0 || re2c_words(begin, begin + size) != words) {
    std::fprintf(stderr, "re2c_run: the matcher rejects the text or miscounts its words\n");
    return 1;
  }
  std::vector<double> times;
  long sink = 0;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    sink += re2c_words(begin, begin + size);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("words %ld re2c_mbs %.1f%s\n", words, static_cast<double>(size) / 1e6 / times[times.size() / 2],
              sink == words * rounds ? "" : " (miscounted)");
  return 0;
}
