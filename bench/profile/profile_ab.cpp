// The generated parsers of the examples and of the benchmark's grammar, each
// emitted several ways (with a profile and without, and without twice: the same
// code under two names), against the first of them in one program: a profile's
// effect beside the effect of where the code lands. scripts/profile_ab.sh emits
// the headers, builds this program a few ways and runs it:
//   profile_ab --texts DIR   writes the texts it measures (built with PROFILE_AB_TEXTS)
//   profile_ab [ROUNDS]      for each parser, the speed of each way against way 0
// (the median of ROUNDS timings of each, taken in turn). The texts are those of
// examples/bench/examples_bench.cpp and of the benchmark's mixed and digit-heavy
// lines.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/parser.h"
#include "examples/bench/summary.h"
#include "examples/bench/texts.h"
#include "examples/common/text_run.h"
#include "examples/csv/csv.h"
#include "examples/http/http.h"
#include "examples/records/records.h"
#include "numbers/number_grammar.h"
#include "numbers/numbers_gen.h"

#ifndef PROFILE_AB_TEXTS
#include "engine/generated.h"
#include "generated/csv_v0.h"
#include "generated/csv_v1.h"
#include "generated/csv_v2.h"
#include "generated/head_v0.h"
#include "generated/head_v1.h"
#include "generated/head_v2.h"
#include "generated/numbers_v0.h"
#include "generated/numbers_v1.h"
#include "generated/numbers_v2.h"
#include "generated/records_v0.h"
#include "generated/records_v1.h"
#include "generated/records_v2.h"
#endif

namespace {

using examples_bench::csv_text;
using examples_bench::http_text;
using examples_bench::records_text;

#ifdef PROFILE_AB_TEXTS

void write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) {
    std::fprintf(stderr, "profile_ab: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "--texts") {
    std::fprintf(stderr, "usage: profile_ab --texts DIR\n");
    return 2;
  }
  const std::string dir = argv[2];
  write(dir + "/records.txt", records_text());
  write(dir + "/csv.txt", csv_text());
  write(dir + "/http.txt", http_text());
  return 0;
}

#else

using examples_bench::Summary;

bool accept() { return true; }
bool reject() { return false; }

// A format's Reader and the Parser whose handlers call it, made once.
template <class Reader, class Grammar, class Direct>
struct Forms {
  Forms(Grammar grammar, Direct direct) : parser(tabparse::make_parser(accept, reject, grammar(reader), direct)) {}
  Reader reader;
  decltype(tabparse::make_parser(accept, reject, std::declval<Grammar>()(std::declval<Reader&>()),
                                 std::declval<Direct>())) parser;
};

auto& records_forms() {
  static Forms<records::Reader, decltype(&records::records_grammar), std::remove_const_t<decltype(records::kDirect)> >
      forms(&records::records_grammar, records::kDirect);
  return forms;
}
auto& csv_forms() {
  static Forms<csv::Reader, decltype(&csv::csv_grammar), std::remove_const_t<decltype(csv::kDirect)> > forms(
      &csv::csv_grammar, csv::kDirect);
  return forms;
}
auto& http_forms() {
  static Forms<http::Reader, decltype(&http::head_grammar), std::remove_const_t<decltype(http::kDirect)> > forms(
      &http::head_grammar, http::kDirect);
  return forms;
}

using examples_bench::csv_sum;
using examples_bench::http_sum;
using examples_bench::records_sum;

Summary ended(const examples::Ran& ran, Summary summary) {
  summary.ok = !ran.error;
  summary.consumed = ran.consumed;
  return summary;
}
// Times each of `ways` over `text` in turn, ROUNDS times, after checking that they
// agree; prints each one's speed against the first's.
template <class Run, class... Ways>
void compare(const char* name, std::size_t bytes, int rounds, Run run, const Ways&... ways) {
  const auto first = run(std::get<0>(std::tie(ways...)));
  bool agree = true;
  ((agree = agree && run(ways) == first), ...);
  if (!agree) {
    std::printf("%-8s the ways disagree\n", name);
    return;
  }
  constexpr std::size_t n = sizeof...(Ways);
  std::vector<std::vector<double> > seconds(n);
  const int repeats = bytes < 100000 ? 2000 : 4;
  auto time = [&](const auto& way) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
      auto result = run(way);
      asm volatile("" : : "g"(&result) : "memory");
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
  };
  for (int r = 0; r < rounds; ++r) {
    std::size_t i = 0;
    ((seconds[i++].push_back(time(ways))), ...);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("%-8s", name);
  for (std::size_t i = 0; i < n; ++i) std::printf("  way %zu %.3f", i, median(seconds[0]) / median(seconds[i]));
  std::printf("   (way 0: %.0f MB/s)\n", static_cast<double>(bytes) / 1e6 / median(seconds[0]));
}

template <class... Codes, class F, class Sum>
void compare_example(const char* name, F& f, const std::string& text, Sum sum, int rounds) {
  auto run = [&](const auto& generated) {
    f.reader = std::remove_reference_t<decltype(f.reader)>();
    return ended(examples::run_whole(generated, text), sum(f.reader));
  };
  compare(name, text.size(), rounds, run, tabparse::bind_generated<Codes>(f.parser)...);
}

double current_total() { return numbers_bench::total; }
double no_total() { return -1.0; }

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  static const std::string records = records_text();
  static const std::string csv = csv_text();
  compare_example<v0::RecordsParser, v1::RecordsParser, v2::RecordsParser>("records", records_forms(), records,
                                                                           records_sum, rounds);
  compare_example<v0::CsvParser, v1::CsvParser, v2::CsvParser>("csv", csv_forms(), csv, csv_sum, rounds);
  compare_example<v0::HeadParser, v1::HeadParser, v2::HeadParser>("http", http_forms(), http_text(), http_sum, rounds);

  const auto parser = tabparse::make_parser(current_total, no_total, numbers_bench::numbers(), numbers_bench::kDirect);
  for (const auto shape : {numbers_gen::Shape::Mixed, numbers_gen::Shape::DigitHeavy}) {
    const std::string line =
        numbers_gen::generate_line({.seed = numbers_gen::kDefaultSeed, .size = 4'000'000, .shape = shape});
    auto run = [&](const auto& generated) { return generated(line); };
    const std::string name = "numbers " + std::string(numbers_gen::shape_name(shape));
    compare(name.c_str(), line.size(), rounds, run, tabparse::bind_generated<v0::NumbersParser>(parser),
            tabparse::bind_generated<v1::NumbersParser>(parser), tabparse::bind_generated<v2::NumbersParser>(parser));
  }
  return 0;
}

#endif
