// The benchmark's job as a Boost.Spirit X3 grammar with semantic actions: each
// action does what the handler of the same name does, on accumulators kept in the
// parse's context. X3 backtracks out of an item that fails, so the kleene star
// ends there and the numbers before it stay added.

#include <boost/spirit/home/x3.hpp>
#include <cstdint>
#include <functional>
#include <string>

#include "bench/peers/peers.h"

namespace numbers_peers {

namespace {

namespace x3 = boost::spirit::x3;

struct Sum {
  double total = 0.0;
  double sign = 1.0;
  std::uint64_t int_part = 0;
  double frac_part = 0.0;
  double frac_scale = 0.1;
};
struct sum_tag;

Sum& sum_of(const auto& ctx) { return x3::get<sum_tag>(ctx).get(); }

const auto set_negative = [](const auto& ctx) { sum_of(ctx).sign = -1.0; };
const auto set_positive = [](const auto& ctx) { sum_of(ctx).sign = 1.0; };
const auto start_int = [](const auto& ctx) { sum_of(ctx).int_part = 0; };
const auto add_int_digit = [](const auto& ctx) {
  Sum& s = sum_of(ctx);
  s.int_part = s.int_part * 10u + static_cast<std::uint64_t>(x3::_attr(ctx) - '0');
};
const auto start_frac = [](const auto& ctx) {
  Sum& s = sum_of(ctx);
  s.frac_part = 0.0;
  s.frac_scale = 0.1;
};
const auto add_frac_digit = [](const auto& ctx) {
  Sum& s = sum_of(ctx);
  s.frac_part = s.frac_part + static_cast<double>(x3::_attr(ctx) - '0') * s.frac_scale;
  s.frac_scale = 0.1 * s.frac_scale;
};
const auto add_number = [](const auto& ctx) {
  Sum& s = sum_of(ctx);
  s.total = s.total + (static_cast<double>(static_cast<std::int64_t>(s.int_part)) + s.frac_part) * s.sign;
};

// A digit by its range: X3's `digit` classifies through <cctype>, which a byte
// above 127 read as a negative char must not reach.
const auto digit = x3::char_('0', '9');
const auto number = (x3::lit('-')[set_negative] | x3::eps[set_positive])  //
                    >> x3::eps[start_int] >> *digit[add_int_digit]        //
                    >> ',' >> x3::eps[start_frac] >> *digit[add_frac_digit];
const auto numbers = *(*x3::lit(' ') >> number)[add_number];

}  // namespace

double spirit_x3_total(const std::string& line) {
  Sum sum;
  auto first = line.begin();
  // Always matches (a kleene star); where it stopped does not matter.
  x3::parse(first, line.end(), x3::with<sum_tag>(std::ref(sum))[numbers]);
  return sum.total;
}

}  // namespace numbers_peers
