#include "numbers/numbers_gen.h"

#include <array>

namespace numbers_gen {

namespace {

// splitmix64: tiny, fast, and its output is fixed by its definition.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform enough for test data in lo..hi; the modulo bias is far below notice.
  unsigned between(unsigned lo, unsigned hi) { return lo + static_cast<unsigned>(next() % (hi - lo + 1u)); }

 private:
  std::uint64_t state_;
};

struct Ranges {
  bool signs;
  unsigned int_lo, int_hi;
  unsigned frac_lo, frac_hi;
};

Ranges ranges_of(Shape shape) {
  switch (shape) {
    case Shape::Mixed:
      return {true, 1, 6, 1, 4};
    case Shape::DigitHeavy:
      return {true, 8, 15, 6, 12};
    case Shape::Short:
      return {false, 1, 1, 1, 1};
  }
  return {false, 1, 1, 1, 1};
}

// Longest number any shape makes: '-', 15 digits, ',', 12 digits.
constexpr std::size_t kMaxNumberLength = 1 + 15 + 1 + 12;

// One number's text and the value that add_number adds for it, computed step by
// step as the handlers do.
struct Number {
  std::array<char, kMaxNumberLength> text{};
  std::size_t length = 0;
  double value = 0.0;

  void put(char c) { text[length++] = c; }
};

Number make_number(Random& random, const Ranges& r) {
  Number n;
  double sign = 1.0;
  if (r.signs && random.next() % 2 == 0) {
    sign = -1.0;
    n.put('-');
  }
  std::uint64_t int_part = 0;
  const unsigned int_digits = random.between(r.int_lo, r.int_hi);
  for (unsigned i = 0; i < int_digits; ++i) {
    // No leading zero in a number of several digits: people do not write one.
    const unsigned d = (i == 0 && int_digits > 1) ? random.between(1, 9) : random.between(0, 9);
    n.put(static_cast<char>('0' + d));
    int_part = int_part * 10u + d;
  }
  n.put(',');
  double frac_part = 0.0;
  double frac_scale = 0.1;
  const unsigned frac_digits = random.between(r.frac_lo, r.frac_hi);
  for (unsigned i = 0; i < frac_digits; ++i) {
    const unsigned d = random.between(0, 9);
    n.put(static_cast<char>('0' + d));
    frac_part = frac_part + static_cast<double>(d) * frac_scale;
    frac_scale = 0.1 * frac_scale;
  }
  n.value = (static_cast<double>(static_cast<std::int64_t>(int_part)) + frac_part) * sign;
  return n;
}

}  // namespace

Line generate(const Options& options) {
  Line line;
  line.text.reserve(options.size);
  Random random(options.seed);
  const Ranges ranges = ranges_of(options.shape);
  for (;;) {
    const Number n = make_number(random, ranges);
    const std::size_t blank = line.count == 0 ? 0 : 1;
    if (options.size - line.text.size() < blank + n.length) break;
    if (blank != 0) line.text.push_back(' ');
    line.text.append(n.text.data(), n.length);
    line.total = line.total + n.value;
    ++line.count;
  }
  // Trailing blanks are read and end nothing: the run stops at the end of the line.
  line.text.append(options.size - line.text.size(), ' ');
  return line;
}

std::string generate_line(const Options& options) { return generate(options).text; }

std::string_view shape_name(Shape shape) {
  switch (shape) {
    case Shape::Mixed:
      return "mixed";
    case Shape::DigitHeavy:
      return "digits";
    case Shape::Short:
      return "short";
  }
  return "?";
}

std::optional<Shape> parse_shape(std::string_view name) {
  for (Shape s : {Shape::Mixed, Shape::DigitHeavy, Shape::Short})
    if (shape_name(s) == name) return s;
  return std::nullopt;
}

}  // namespace numbers_gen
