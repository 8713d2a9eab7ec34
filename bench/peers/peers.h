#pragma once
// The benchmark's job (the total of the decimal-comma numbers on one line) done
// the ways a user might do it instead of with this engine: each returns the total
// that a run of the `numbers` grammar leaves, bit for bit, computed with the
// handlers' arithmetic (the same operations in the same order, IEEE double with
// no fused multiply-add, the integer part wrapping at 64 bits) and stopping at the
// first item that does not reach its comma.
//
// Every form takes the line as a std::string: re2c's lexer reads the NUL that
// follows its last byte as its end sentinel. A NUL inside the line is an ordinary
// byte to every form.

#include <span>
#include <string>
#include <string_view>

namespace numbers_peers {

// One way of summing a line, under the name the tables show.
struct Form {
  std::string_view name;
  double (*total)(const std::string& line);
};

// Every form this build has, the hand loop first: peers whose tool or headers the
// build did not find are left out.
std::span<const Form> forms();
// The forms left out and why, one per line ("" when none was).
std::string_view skipped_forms();

double hand_loop_total(const std::string& line);           // bench/micro/hand_loop.h
double program_direct_total(const std::string& line);      // the Parser with kDirect, as numbers_bench runs it
double program_thunks_total(const std::string& line);      // the Parser calling every handler through its thunk
double generated_total(const std::string& line);           // the Parser's table emitted as C++ at build time
double table_run_total(const std::string& line);           // the reference `run` over the compiled table
double re2c_total(const std::string& line);                // re2c lexer
double ragel_table_total(const std::string& line);         // Ragel -T0
double ragel_goto_total(const std::string& line);          // Ragel -G2
double spirit_x3_total(const std::string& line);           // Boost.Spirit X3 with semantic actions
double pegtl_total(const std::string& line);               // PEGTL with actions

}  // namespace numbers_peers
