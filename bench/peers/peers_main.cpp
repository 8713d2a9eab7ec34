// numbers_peers: every form of peers.h on the same lines, side by side.
//
//   numbers_peers [--rounds N] NAME FILE TOTAL [NAME FILE TOTAL ...]
//
// Reads the first line of each FILE, checks that every form's total equals TOTAL
// (the generator's, as numbers_gen prints it) bit for bit, and only then times the
// forms round-robin: each round parses every line once with every form, starting
// with a different form each round. Only the parse is timed, on the process clock,
// as numbers_bench times it. Prints, per line, each form's median, minimum and
// maximum rate and its median's ratio to the hand loop's; a progress line per round
// goes to standard error. Exit status 1 when a total differs or the table cannot be
// written, 2 on a usage or input error.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/peers/peers.h"
#include "numbers/command_line.h"
#include "numbers/read_line.h"
#include "numbers/timing.h"

namespace {

using numbers_peers::Form;

constexpr int kWrongTotal = 1;
constexpr int kWriteError = 1;
constexpr double kMebibyte = 1048576.0;

struct Input {
  std::string name;
  std::string line;
  double total = 0.0;
  std::vector<std::vector<double>> seconds;  // per form, one reading per round
};

constexpr numbers_cli::Usage kUsage{"numbers_peers",
                                     "usage: numbers_peers [--rounds N] NAME FILE TOTAL [NAME FILE TOTAL ...]\n"
                                     "  TOTAL is the total that numbers_gen printed for FILE\n"};

template <class T>
bool parse_whole(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Mebibytes per second, as numbers_bench reports them.
double rate(std::size_t bytes, double seconds) { return static_cast<double>(bytes) / seconds / kMebibyte; }

void print_table(const Input& in, std::span<const Form> forms, int rounds) {
  std::printf("\n%s: %zu bytes, %d rounds, MB/s (MB = 2^20 bytes)\n", in.name.c_str(), in.line.size(), rounds);
  std::printf("| %-18s | %8s | %8s | %8s | %16s |\n", "form", "median", "min", "max", "median/hand loop");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(20, '-').c_str(), std::string(9, '-').append(":").c_str(),
              std::string(9, '-').append(":").c_str(), std::string(9, '-').append(":").c_str(),
              std::string(17, '-').append(":").c_str());
  const double hand = rate(in.line.size(), median(in.seconds[0]));
  for (std::size_t f = 0; f < forms.size(); ++f) {
    const std::vector<double>& s = in.seconds[f];
    const double mid = rate(in.line.size(), median(s));
    const double slowest = rate(in.line.size(), *std::max_element(s.begin(), s.end()));
    const double fastest = rate(in.line.size(), *std::min_element(s.begin(), s.end()));
    std::printf("| %-18.*s | %8.1f | %8.1f | %8.1f | %16.2f |\n", static_cast<int>(forms[f].name.size()),
                forms[f].name.data(), mid, slowest, fastest, mid / hand);
  }
}

}  // namespace

int main(int argc, char** argv) {
  numbers_cli::report_broken_pipes();
  int rounds = 9;
  std::vector<Input> inputs;
  for (int i = 1; i < argc;) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      kUsage.print(stdout);
      return numbers_cli::output_written("numbers_peers") ? 0 : kWriteError;
    }
    if (arg == "--rounds") {
      if (i + 1 >= argc) return kUsage.error("missing value for --rounds");
      std::string why;
      const auto count = numbers_cli::parse_count<unsigned>(argv[i + 1], why, 1, 1'000'000);
      if (!count) return kUsage.error("--rounds needs a whole number of at least 1: " + why);
      rounds = static_cast<int>(*count);
      i += 2;
      continue;
    }
    // A NAME may be anything but an option.
    if (numbers_cli::is_option(arg)) return kUsage.error("unknown option " + std::string(arg));
    if (i + 2 >= argc) return kUsage.error("each line needs NAME FILE TOTAL");
    Input in;
    in.name = argv[i];
    if (!parse_whole(std::string_view(argv[i + 2]), in.total))
      return kUsage.error("TOTAL must be a number, not '" + std::string(argv[i + 2]) + "'");
    try {
      in.line = numbers_bench::read_first_line(numbers_bench::open_input(argv[i + 1]).get());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "numbers_peers: cannot read %s: %s\n", argv[i + 1], e.what());
      return numbers_cli::kUsageError;
    }
    inputs.push_back(std::move(in));
    i += 3;
  }
  if (inputs.empty()) return kUsage.error("no line to run");

  const std::span<const Form> forms = numbers_peers::forms();
  if (!numbers_peers::skipped_forms().empty())
    std::fprintf(stderr, "not built:\n%.*s", static_cast<int>(numbers_peers::skipped_forms().size()),
                 numbers_peers::skipped_forms().data());

  // Nothing is timed unless every form agrees with the generator.
  bool exact = true;
  for (const Input& in : inputs)
    for (const Form& form : forms)
      if (const double total = form.total(in.line); !same_bits(total, in.total)) {
        std::fprintf(stderr, "numbers_peers: %.*s gives %.17g on %s, where the generator's total is %.17g\n",
                     static_cast<int>(form.name.size()), form.name.data(), total, in.name.c_str(), in.total);
        exact = false;
      }
  if (!exact) return kWrongTotal;

  for (Input& in : inputs) in.seconds.assign(forms.size(), {});
  for (int round = 0; round < rounds; ++round) {
    const double round_start = numbers_bench::process_clock();
    for (Input& in : inputs)
      for (std::size_t k = 0; k < forms.size(); ++k) {
        const std::size_t f = (k + static_cast<std::size_t>(round)) % forms.size();
        double total = 0.0;
        in.seconds[f].push_back(numbers_bench::timed([&] { return total = forms[f].total(in.line); }));
        if (!same_bits(total, in.total)) {  // also keeps the result alive
          std::fprintf(stderr, "numbers_peers: %.*s changed its total on %s\n", static_cast<int>(forms[f].name.size()),
                       forms[f].name.data(), in.name.c_str());
          return kWrongTotal;
        }
      }
    std::fprintf(stderr, "round %d/%d done, %.1f s\n", round + 1, rounds,
                 numbers_bench::process_clock() - round_start);
  }

  for (const Input& in : inputs) print_table(in, forms, rounds);
  return numbers_cli::output_written("numbers_peers") ? 0 : kWriteError;
}
