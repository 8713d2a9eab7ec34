#pragma once
// Handler, CharHandler and TextHandler: the semantic actions that a grammar's
// author hands to the engine. A callback is an immutable, shared, type-erased callable with an
// optional name that only dumps use.
//
// Copies share one callable, so a handler's effects go to the same place whichever
// copy of an automaton calls it. A call costs one indirect call: the stored
// callable's body is inlined into the thunk, so a lambda that does its work in
// place is as cheap as a plain function pointer (cheaper: no second indirection).
// A run that is told the callable's type calls it directly instead, inline (see
// CallDirectly below).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tabparse {

// What every stored callable shares: its name and the thunk that invokes it.
// Tables refer to callees through this base by plain pointer; the table keeps the
// owning handles alive (see TransitionTable).
struct CalleeBase {
  // Calls the callable with the code of the symbol that its step reads; a Handler
  // ignores the code. A run makes every call of a step the same way through it.
  using Thunk = void (*)(const CalleeBase*, int);
  // Calls a TextHandler's callable with the text it captured.
  using TextThunk = void (*)(const CalleeBase*, std::string_view);

  std::string name;
  Thunk thunk;  // null for a TextHandler, which no step calls by itself
  // One address per type of stored callable: what Callback::type_of gives.
  const void* type;
  TextThunk text_thunk;  // null but for a TextHandler

 protected:
  CalleeBase(std::string n, Thunk s, const void* t, TextThunk text = nullptr)
      : name(std::move(n)), thunk(s), type(t), text_thunk(text) {}
  ~CalleeBase() = default;
};

namespace detail {
// The arguments that a handler may take: none, the code of its symbol, or the text
// that a capture gave it.
template <class... Args>
inline constexpr bool kHandlerArgs =
    sizeof...(Args) == 0 ||
    (sizeof...(Args) == 1 && ((std::is_same_v<Args, int> || std::is_same_v<Args, std::string_view>) && ...));
template <class... Args>
inline constexpr bool kTakesText = (std::is_same_v<Args, std::string_view> || ...);
}  // namespace detail

template <class... Args>
class Callback {
  static_assert(detail::kHandlerArgs<Args...>,
                "a step passes its handlers nothing or the code of its symbol, a capture its text");
  static constexpr bool kText = detail::kTakesText<Args...>;

 public:
  // The stored callable, called through its thunk with the arguments of its kind.
  struct Callee : CalleeBase {
    void operator()(Args... args) const {
      if constexpr (sizeof...(Args) == 0)
        thunk(this, 0);  // a Handler ignores the code
      else if constexpr (kText)
        text_thunk(this, args...);
      else
        thunk(this, args...);
    }

   protected:
    Callee(std::string n, Thunk s, const void* tag, TextThunk text) : CalleeBase(std::move(n), s, tag, text) {}
    ~Callee() = default;
  };

  Callback() = default;

  // Wraps any callable that takes Args...; its result, if any, is dropped.
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Callback> && std::is_invocable_v<std::decay_t<F>&, Args...>)
  Callback(F&& f, std::string name = {})  // NOLINT(google-explicit-constructor): handlers read like values
      : callee_(std::make_shared<const Stored<std::decay_t<F>>>(std::forward<F>(f), std::move(name))) {}

  void operator()(Args... args) const { (*callee_)(args...); }

  explicit operator bool() const noexcept { return callee_ != nullptr; }
  const std::string& name() const;
  const Callee* callee() const noexcept { return callee_.get(); }
  const std::shared_ptr<const Callee>& handle() const noexcept { return callee_; }

  // Two callbacks are equal when they share one callable.
  friend bool operator==(const Callback& a, const Callback& b) noexcept { return a.callee_ == b.callee_; }

  // The `type` of every callee stored from an F, and no other's.
  template <class F>
  static const void* type_of() noexcept {
    return &Stored<F>::tag;
  }
  // The callable stored in `callee`, whose type must be type_of<F>().
  template <class F>
  static F& stored(const CalleeBase* callee) noexcept {
    return static_cast<const Stored<F>*>(callee)->f;
  }

 private:
  template <class F>
  struct Stored final : Callee {
    Stored(F fn, std::string n)
        : Callee(std::move(n), kText ? nullptr : &invoke, &tag, kText ? &invoke_text : nullptr), f(std::move(fn)) {}
    static void invoke(const CalleeBase* self, [[maybe_unused]] int code) {
      if constexpr (sizeof...(Args) == 0)
        static_cast<const Stored*>(self)->f();
      else if constexpr (!kText)
        static_cast<const Stored*>(self)->f(code);
    }
    static void invoke_text(const CalleeBase* self, [[maybe_unused]] std::string_view text) {
      if constexpr (kText) static_cast<const Stored*>(self)->f(text);
    }
    // Handlers act on state that their author owns, so a stateful lambda may change
    // its own captures even though the callback is shared and immutable.
    mutable F f;
    // Its address tells this type apart. Writable, so no linker folds two into one.
    static inline char tag = 0;
  };

  std::shared_ptr<const Callee> callee_;
};

template <class... Args>
const std::string& Callback<Args...>::name() const {
  static const std::string unnamed;
  return callee_ ? callee_->name : unnamed;
}

// The most types that one CallDirectly names. The Program numbers each call by
// its type's place, two places a type, below a flag bit, and makes a call by one
// switch over that number (engine/run/program.h, note [call numbers]): fifteen
// types fill the five bits, and each type more would double the switch of every
// run. A grammar names a type per kind of action, not per word or per byte:
// keywords calls one handler for all its words (engine/keywords.h), and a Method
// (engine/method.h) or a lambda can act on anything its object keeps.
inline constexpr std::size_t kMaxDirectTypes = 15;
// The kinds of handler that a type may be stored as: Handler, CharHandler and
// TextHandler, each with a place of its own among CallDirectly::types.
inline constexpr std::size_t kDirectKinds = 3;

// Callable types that a run calls directly, where the compiler can inline them,
// whenever a handler holds one; any other handler it calls through its thunk. A run
// told of the types makes exactly the same calls, only faster:
//   make_parser(on_success, on_failure, grammar, CallDirectly<AddDigit, AddNumber>{})
template <class... F>
class CallDirectly {
  static_assert(sizeof...(F) <= kMaxDirectTypes, "a run calls at most kMaxDirectTypes types directly");

  template <class G, class... Args>
  static const void* type_as() {
    if constexpr (std::is_invocable_v<G&, Args...>)
      return Callback<Args...>::template type_of<G>();
    else
      return nullptr;
  }

 public:
  // The callee types: the i-th of F stored as a Handler at i, stored as a
  // CharHandler at sizeof...(F) + i, stored as a TextHandler at 2 * sizeof...(F) +
  // i; null where it cannot be stored so.
  static inline const std::array<const void*, kDirectKinds * sizeof...(F)> types = {
      type_as<F>()..., type_as<F, int>()..., type_as<F, std::string_view>()...};
};

// The place of `callee`'s type among `direct`, the types of a CallDirectly (its
// `types`), or kNotDirect when it holds none of them. Every form of a run that
// calls handlers directly numbers them by this one rule.
inline constexpr std::size_t kNotDirect = static_cast<std::size_t>(-1);
inline std::size_t direct_place(const CalleeBase& callee, std::span<const void* const> direct) noexcept {
  for (std::size_t i = 0; i < direct.size(); ++i)
    if (direct[i] != nullptr && direct[i] == callee.type) return i;
  return kNotDirect;
}

// A semantic action that takes no argument.
using Handler = Callback<>;
// A semantic action that receives the code (0..255, or 256 past the end) of the
// character that its step consumes.
using CharHandler = Callback<int>;
// A semantic action that receives the bytes that a part of the grammar consumed
// (capture, engine/combinators.h). The view is valid during the call alone.
using TextHandler = Callback<std::string_view>;

// The type at `kPlace` among CallDirectly<Direct...>::types, and how a run calls a
// callee of it. This is the one reading of that layout: below sizeof...(Direct)
// the place holds a type stored as a Handler, from there on the same types stored
// as CharHandlers, then as TextHandlers. kDirect is false past them, and where the
// type cannot be stored so (its entry in `types` is null); a callee there is
// called through its thunk.
template <std::size_t kPlace, class... Direct>
struct DirectPlace {
 private:
  static constexpr std::size_t kTypes = sizeof...(Direct);
  static constexpr std::size_t kIndex = kPlace < kDirectKinds * kTypes ? kPlace % kTypes : kTypes;
  static constexpr std::size_t kKind = kTypes == 0 ? 0 : kPlace / (kTypes == 0 ? 1 : kTypes);
  using Type = std::tuple_element_t<kIndex, std::tuple<Direct..., void>>;  // void past them

  static constexpr bool callable() {
    if constexpr (std::is_void_v<Type>)
      return false;
    else if constexpr (kKind == 2)
      return std::is_invocable_v<Type&, std::string_view>;
    else if constexpr (kKind == 1)
      return std::is_invocable_v<Type&, int>;
    else
      return std::is_invocable_v<Type&>;
  }

 public:
  using F = Type;
  static constexpr bool kTakesCode = kKind == 1;
  static constexpr bool kTakesText = kKind == 2;
  static constexpr bool kDirect = callable();

  // The callable that `callee`, whose type is this place's, holds.
  template <class G = F>
    requires kDirect
  static G& stored(const CalleeBase* callee) noexcept {
    if constexpr (kTakesText)
      return TextHandler::stored<G>(callee);
    else if constexpr (kTakesCode)
      return CharHandler::stored<G>(callee);
    else
      return Handler::stored<G>(callee);
  }
  // Calls it as its kind does: with the code, or with nothing.
  template <class G>
  [[gnu::always_inline]] static void call(G& f, int code) {
    if constexpr (kTakesCode)
      f(code);
    else
      f();
  }
};

// Calls `callee`, whose type is the one at `kPlace` among
// CallDirectly<Direct...>::types, with the code of its step: inline where the place
// is a direct one, through the thunk otherwise. Every form of a run that calls
// handlers directly calls them through this.
template <std::size_t kPlace, class... Direct>
[[gnu::always_inline]] inline void call_at(const CalleeBase* callee, unsigned code) {
  using Place = DirectPlace<kPlace, Direct...>;
  if constexpr (Place::kDirect && !Place::kTakesText)
    Place::call(Place::stored(callee), static_cast<int>(code));
  else
    callee->thunk(callee, static_cast<int>(code));
}

// The same for a TextHandler's callee at `kPlace`, with the text it captured.
template <std::size_t kPlace, class... Direct>
[[gnu::always_inline]] inline void call_text_at(const CalleeBase* callee, std::string_view text) {
  using Place = DirectPlace<kPlace, Direct...>;
  if constexpr (Place::kDirect && Place::kTakesText)
    Place::stored(callee)(text);
  else
    callee->text_thunk(callee, text);
}

}  // namespace tabparse
