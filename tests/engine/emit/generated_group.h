#pragma once
// A group of the generated cases, compiled in a translation unit of its own that
// the build emits (generated_cases_host.cpp): the cases it holds and its checks,
// each of which runs over every one of them in turn. generated/groups.h lists the
// groups; generated_test.cpp runs them all as one test per check.

#include <cstddef>
#include <vector>

namespace tabparse::testing {

struct GeneratedGroup {
  std::vector<std::size_t> emitted;  // indices into generated_cases()
  void (*runs_as_the_table_and_the_program)();
  void (*parses_and_diagnoses_as_the_parser)();
  void (*runs_in_pieces_as_in_one)();
};

}  // namespace tabparse::testing
