#pragma once
// What the program writes to standard output: the result line, written by the
// parser's continuation from inside the measured run, then the timing line.

#include <cstddef>

#include "engine/error.h"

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

// Writes out standard output, which holds both reports. Raises SysError with the
// system's text when it cannot (a full disk, a closed pipe): a result that is lost
// ends the program as any other error does, never as a success.
void write_out();

// The status of a program that an error ended.
inline constexpr int kFatalStatus = 2;
// The end of a program on an error that nothing handled: output written so far goes
// out first (a failure to write it is ignored here), then "Fatal error: exception
// %s\n" with the error's text on standard error. Returns kFatalStatus.
int fatal(const tabparse::Error& error);

}  // namespace numbers_bench
