#pragma once
// What the program writes to standard output: the result line, written by the
// parser's continuation from inside the measured run, then the timing line.

#include <cstddef>

namespace numbers_bench {

// "Ok! Result = %f\n" with `total` as the run left it.
void report_ok();
// "fail!\n". The benchmark's grammar never fails, but a parser needs both ends.
void report_fail();

// Mebibytes per second: (bytes / seconds) / 1048576, plain IEEE division, so zero
// seconds give +inf (or NaN for zero bytes).
double rate_of(std::size_t bytes, double seconds);
// " %f s, %f MB/s", with no line end.
void report_timing(double seconds, double rate);

}  // namespace numbers_bench
