#include "numbers/report.h"

#include <cstdio>

#include "numbers/number_grammar.h"

namespace numbers_bench {

void report_ok() { std::printf("Ok! Result = %f\n", total); }

void report_fail() { std::printf("fail!\n"); }

double rate_of(std::size_t bytes, double seconds) { return (static_cast<double>(bytes) / seconds) / 1048576.0; }

void report_timing(double seconds, double rate) { std::printf(" %f s, %f MB/s", seconds, rate); }

}  // namespace numbers_bench
