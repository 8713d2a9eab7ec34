#pragma once
// What code from the emitter (engine/emit.h) needs at run time: how it calls a
// handler, and bind_generated, which joins it to the Parser it was generated from.
//
//   const auto parser = make_parser(on_success, on_failure, grammar, CallDirectly<F...>{});
//   const auto fast = bind_generated<GeneratedParser>(parser);  // checks, then:
//   fast(text);  // as parser(text), the same calls, continuation and errors
//
// Binding checks the Parser's table, step by step, against the fingerprint that the
// code was generated from (engine/fingerprint.h) and raises GeneratedCodeMismatch,
// naming the first step that differs, when it is another table: a stale generated
// file never runs. The bound parser calls the very handlers of the Parser's table,
// and holds them and copies of its continuations, so it may outlive the Parser.
//
// Unless the code was generated with EmitOptions::restrict_text off, no handler
// may write the bytes of the text during a run (note [restrict text] in
// engine/emit.h).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/callback.h"
#include "engine/compile.h"
#include "engine/error.h"
#include "engine/fingerprint.h"

namespace tabparse {

namespace generated {

// Calls `callee`, whose type is the one at `kPlace` among CallDirectly<Direct...>::types,
// inline: as a Handler below sizeof...(Direct), as a CharHandler from there on. A
// place past them (code generated for other types, which binding refuses) calls
// the thunk.
template <std::size_t kPlace, class... Direct>
[[gnu::always_inline]] inline void call(const CalleeBase* callee, unsigned code) {
  constexpr std::size_t kTypes = sizeof...(Direct);
  if constexpr (kPlace < 2 * kTypes) {
    using F = std::tuple_element_t<kPlace % kTypes, std::tuple<Direct...>>;
    if constexpr (kPlace < kTypes) {
      if constexpr (std::is_invocable_v<F&>) {
        Handler::stored<F>(callee)();
        return;
      }
    } else if constexpr (std::is_invocable_v<F&, int>) {
      CharHandler::stored<F>(callee)(static_cast<int>(code));
      return;
    }
  }
  callee->step(callee, static_cast<int>(code));
}

// Calls `callee` through its thunk.
[[gnu::always_inline]] inline void thunk(const CalleeBase* callee, unsigned code) {
  callee->step(callee, static_cast<int>(code));
}

}  // namespace generated

// Generated code `Code` bound to the handlers and continuations of a Parser.
template <class Code, class OnSuccess, class OnFailure, class... Direct>
class GeneratedParser {
 public:
  using Result = std::invoke_result_t<const OnSuccess&>;

  // Raises GeneratedCodeMismatch unless `parser` runs the table Code was made from.
  explicit GeneratedParser(const Parser<OnSuccess, OnFailure, Direct...>& parser)
      : on_success_(parser.success_continuation()), on_failure_(parser.failure_continuation()) {
    const TransitionTable& table = parser.table();
    if (Code::kDirectTypes != sizeof...(Direct))
      throw GeneratedCodeMismatch(0, GeneratedCodeMismatch::kAnySymbol,
                                  "generated for " + std::to_string(Code::kDirectTypes) +
                                      " directly called types, the parser calls " +
                                      std::to_string(sizeof...(Direct)));
    callees_ = match_fingerprint(table, CallDirectly<Direct...>::types, Code::kRows, Code::kSteps, Code::kCallees);
    owners_ = table.callees;
  }

  Result operator()(std::string_view text) const {
    return Code::template run<Direct...>(callees_.data(), on_success_, on_failure_, text);
  }

 private:
  OnSuccess on_success_;
  OnFailure on_failure_;
  std::vector<const CalleeBase*> callees_;                // in the order of Code::kCallees
  std::vector<std::shared_ptr<const CalleeBase>> owners_;  // keeps them alive
};

template <class Code, class OnSuccess, class OnFailure, class... Direct>
GeneratedParser<Code, OnSuccess, OnFailure, Direct...> bind_generated(
    const Parser<OnSuccess, OnFailure, Direct...>& parser) {
  return GeneratedParser<Code, OnSuccess, OnFailure, Direct...>(parser);
}

}  // namespace tabparse
