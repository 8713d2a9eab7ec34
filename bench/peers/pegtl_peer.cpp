// The benchmark's job as a PEGTL grammar with actions: each action does what the
// handler of the same name does, on a state passed through the parse. A PEG item
// that fails backtracks, so `star` ends there and the numbers before it stay added.

#include <cstdint>
#include <string>
#include <tao/pegtl.hpp>

#include "bench/peers/peers.h"

namespace numbers_peers {

namespace {

namespace pegtl = tao::pegtl;

struct Sum {
  double total = 0.0;
  double sign = 1.0;
  std::uint64_t int_part = 0;
  double frac_part = 0.0;
  double frac_scale = 0.1;
};

// clang-format off
struct minus : pegtl::one<'-'> {};
struct no_minus : pegtl::success {};
struct sign : pegtl::sor<minus, no_minus> {};
struct start_int : pegtl::success {};
struct int_digit : pegtl::digit {};
struct start_frac : pegtl::success {};
struct frac_digit : pegtl::digit {};
struct number : pegtl::seq<sign, start_int, pegtl::star<int_digit>, pegtl::one<','>, start_frac,
                           pegtl::star<frac_digit>> {};
struct item : pegtl::seq<pegtl::star<pegtl::one<' '>>, number> {};
struct numbers : pegtl::star<item> {};
// clang-format on

template <class Rule>
struct action : pegtl::nothing<Rule> {};

template <>
struct action<minus> {
  static void apply0(Sum& s) { s.sign = -1.0; }
};
template <>
struct action<no_minus> {
  static void apply0(Sum& s) { s.sign = 1.0; }
};
template <>
struct action<start_int> {
  static void apply0(Sum& s) { s.int_part = 0; }
};
template <>
struct action<int_digit> {
  template <class Input>
  static void apply(const Input& in, Sum& s) {
    s.int_part = s.int_part * 10u + static_cast<std::uint64_t>(in.peek_char() - '0');
  }
};
template <>
struct action<start_frac> {
  static void apply0(Sum& s) {
    s.frac_part = 0.0;
    s.frac_scale = 0.1;
  }
};
template <>
struct action<frac_digit> {
  template <class Input>
  static void apply(const Input& in, Sum& s) {
    s.frac_part = s.frac_part + static_cast<double>(in.peek_char() - '0') * s.frac_scale;
    s.frac_scale = 0.1 * s.frac_scale;
  }
};
template <>
struct action<item> {
  static void apply0(Sum& s) {
    s.total = s.total + (static_cast<double>(static_cast<std::int64_t>(s.int_part)) + s.frac_part) * s.sign;
  }
};

}  // namespace

double pegtl_total(const std::string& line) {
  Sum sum;
  pegtl::memory_input<pegtl::tracking_mode::lazy> in(line.data(), line.size(), "line");
  pegtl::parse<numbers, action>(in, sum);  // a star: it always matches
  return sum.total;
}

}  // namespace numbers_peers
