// The benchmark's job as a Ragel state machine: actions on the transitions keep
// the number being read, as the handlers do. A number is complete at its comma and
// is added when the next item begins or the machine stops (at the end of the line
// or at a byte that starts no item), because its fraction digits run until then.
//
// Built twice, as a table-driven machine (-T0) and as goto code (-G2); RAGEL_TOTAL
// names the function of each build.

#include <cstdint>
#include <string>

#include "bench/peers/peers.h"

namespace numbers_peers {

%%{
  machine numbers;
  alphtype unsigned char;

  action set_negative { sign = -1.0; }
  action start_item {
    add_pending();
    sign = 1.0;
    int_part = 0;
  }
  action add_int_digit { int_part = int_part * 10u + static_cast<std::uint64_t>(fc - '0'); }
  action comma {
    pending = true;
    frac_part = 0.0;
    frac_scale = 0.1;
  }
  action add_frac_digit {
    frac_part = frac_part + static_cast<double>(fc - '0') * frac_scale;
    frac_scale = 0.1 * frac_scale;
  }

  item = ( ' '* ( '-' @set_negative )? ( digit @add_int_digit )* ',' @comma ( digit @add_frac_digit )* ) >start_item;

  # `**` prefers staying in an item to starting the next one, so fraction digits
  # run as far as they go, as the grammar reads them.
  main := item**;
}%%

%% write data nofinal noerror;

double RAGEL_TOTAL(const std::string& line) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line.data());
  const unsigned char* const pe = p + line.size();
  int cs;
  double total = 0.0;
  double sign = 1.0;
  std::uint64_t int_part = 0;
  double frac_part = 0.0;
  double frac_scale = 0.1;
  bool pending = false;  // a number has reached its comma and is not yet added
  auto add_pending = [&] {
    if (!pending) return;
    total = total + (static_cast<double>(static_cast<std::int64_t>(int_part)) + frac_part) * sign;
    pending = false;
  };
  %% write init;
  %% write exec;
  add_pending();
  return total;
}

}  // namespace numbers_peers
