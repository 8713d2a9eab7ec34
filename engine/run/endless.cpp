/*
 * Builds the error for a run that would never end, picking its words by the kind of cycle found.
 * endless_run returns the MalformedGrammar instead of throwing it, so raising it is left to the
 * caller.
 */
#include "engine/run/endless.h"

namespace tabparse::detail {

namespace {

const char* why(Endless found) {
  switch (found) {
    case Endless::CallsHandlers:
      return "handlers are called round a cycle of steps that consume nothing "
             "(a repetition whose body can succeed without consuming input?)";
    case Endless::Silent:
      return "a run here goes round a cycle of steps that consume nothing and call no handler, for ever";
    case Endless::SilentAtEnd:
      return "at the end of the text a run here goes round a cycle of steps that call no handler, for ever";
    case Endless::Diagnosing:
      return "the steps at this symbol go round a cycle without consuming it, so a run never ends here";
  }
  // Each enumerator returns above; this line serves a value outside the enumeration, which gets an
  // empty text.
  return "";
}

}  // namespace

MalformedGrammar endless_run(std::size_t row, int symbol, Endless found) {
  return MalformedGrammar(static_cast<int>(row), symbol, why(found));
}

}  // namespace tabparse::detail
