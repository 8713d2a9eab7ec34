// The engine's own forms of a run and the hand loop, under the peers' signature.

#include <string>

#include "bench/micro/hand_loop.h"
#include "bench/peers/peers.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "engine/runner.h"
#include "generated/numbers_parser.h"
#include "numbers/number_grammar.h"

namespace numbers_peers {

namespace {

double current_total() { return numbers_bench::total; }
double no_total() { return -1.0; }  // the grammar never fails; a failure shows as a wrong total

const auto& direct_parser() {
  static const auto parser =
      tabparse::make_parser(current_total, no_total, numbers_bench::numbers(), numbers_bench::kDirect);
  return parser;
}
const auto& thunks_parser() {
  static const auto parser = tabparse::make_parser(current_total, no_total, numbers_bench::numbers());
  return parser;
}

const auto& generated_parser() {
  static const auto parser = tabparse::bind_generated<numbers_bench::NumbersParser>(direct_parser());
  return parser;
}

}  // namespace

double hand_loop_total(const std::string& line) { return numbers_bench::hand_loop(line); }
double program_direct_total(const std::string& line) { return direct_parser()(line); }
double program_thunks_total(const std::string& line) { return thunks_parser()(line); }
double generated_total(const std::string& line) { return generated_parser()(line); }
double table_run_total(const std::string& line) {
  // The parser rebuilds its full table on each call of table(): once, outside the timing.
  static const tabparse::TransitionTable table = direct_parser().table();
  return tabparse::run(current_total, no_total, table, line);
}

}  // namespace numbers_peers
