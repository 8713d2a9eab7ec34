#pragma once
// Method<&Reader::f>: a handler that calls a member function of the object that
// keeps a run's state. Each member function gives a type of its own, so that a run
// can be told to call it directly, inline (CallDirectly, engine/callback.h):
//
//   Reader reader;
//   const CharHandler digit(Method<&Reader::digit>{&reader}, "digit");
//   const Handler end(Method<&Reader::end>{&reader}, "end");
//   make_parser(..., CallDirectly<Method<&Reader::digit>, Method<&Reader::end>>{});
//
// The adaptor takes exactly the parameters of the member function and forwards
// them, so it is a handler of whichever kind those parameters make: () a Handler,
// (int) a CharHandler, and so for any other kind of handler. Its result, if any,
// is returned; a handler drops it. Const and noexcept member functions work the
// same; a const one is called on a const object.

#include <utility>

namespace tabparse {

namespace detail {
// The object that a member function is called on, const for a const one; void for
// anything else.
template <class M>
struct MethodObject {
  using type = void;
};
template <class Object, class Result, class... Args>
struct MethodObject<Result (Object::*)(Args...)> {
  using type = Object;
};
template <class Object, class Result, class... Args>
struct MethodObject<Result (Object::*)(Args...) noexcept> {
  using type = Object;
};
template <class Object, class Result, class... Args>
struct MethodObject<Result (Object::*)(Args...) const> {
  using type = const Object;
};
template <class Object, class Result, class... Args>
struct MethodObject<Result (Object::*)(Args...) const noexcept> {
  using type = const Object;
};
}  // namespace detail

// `Object` is never given: it names the object's type among the arguments, so that
// a Method of a class local to a function is local too, as the class is (the
// compilers warn about a type that holds a pointer to a local class otherwise).
template <auto kMethod, class Object = typename detail::MethodObject<decltype(kMethod)>::type>
struct Method {
  // Reached by anything else, a ref-qualified member function included.
  static_assert(sizeof(decltype(kMethod)) == 0, "Method takes a pointer to a member function: Method<&Reader::f>");
};

// A noexcept member function matches these too: its pointer converts to the one
// without noexcept.
template <class Object, class Result, class... Args, Result (Object::*kMethod)(Args...)>
struct Method<kMethod, Object> {
  Object* object;
  Result operator()(Args... args) const { return (object->*kMethod)(std::forward<Args>(args)...); }
};

template <class Object, class Result, class... Args, Result (Object::*kMethod)(Args...) const>
struct Method<kMethod, const Object> {
  const Object* object;
  Result operator()(Args... args) const { return (object->*kMethod)(std::forward<Args>(args)...); }
};

}  // namespace tabparse
