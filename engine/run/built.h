#pragma once
// Built: what make_parser built, with the continuations that end its runs. A
// Parser holds it behind a shared pointer and hands that pointer to the forms that
// run beside it (a run in pieces, generated code bound to it), so that each shares
// it and none depends on the Parser living. It never changes once built.

#include <span>
#include <utility>

#include "engine/compact.h"
#include "engine/run/program.h"

namespace tabparse::detail {

template <class OnSuccess, class OnFailure>
struct Built {
  // `direct`: CallDirectly::types of the Parser's runs, which the Program is built for.
  Built(OnSuccess s, OnFailure f, CompactTable t, std::span<const void* const> direct)
      : on_success(std::move(s)), on_failure(std::move(f)), table(std::move(t)), program(table, direct) {}

  OnSuccess on_success;
  OnFailure on_failure;
  CompactTable table;
  Program program;
};

}  // namespace tabparse::detail
