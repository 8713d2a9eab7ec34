#pragma once
// Endless runs: a run that goes round a cycle of steps that consume nothing (or,
// at the end of the text, round any cycle, since no step there moves on) never
// ends. Each form that can meet such a cycle refuses it with MalformedGrammar,
// naming the row and symbol where it found it, in the words below:
//
//   Endless::CallsHandlers  construction (check_progress): a cycle that a run can
//                           reach, whether or not it calls handlers; make_parser
//                           never builds a table that holds one
//   Endless::Silent         the emitter, over a hand-made table: a cycle of steps
//                           that call nothing, which would be a C++ loop without
//                           effects (note [endless runs] in engine/emit.h)
//   Endless::SilentAtEnd    the same at the end of the text
//   Endless::Diagnosing     a diagnosing run (engine/diagnose.h) over a hand-made
//                           table, which stops rather than run for ever
//
// Each finds the cycle by following chains with engine/run/chain.h.

#include <cstddef>
#include <cstdint>

#include "engine/error.h"

namespace tabparse::detail {

enum class Endless : std::uint8_t { CallsHandlers, Silent, SilentAtEnd, Diagnosing };

MalformedGrammar endless_run(std::size_t row, int symbol, Endless found);

}  // namespace tabparse::detail
