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

template <auto kMethod>
struct Method {
  // Reached by anything else, a ref-qualified member function included.
  static_assert(sizeof(decltype(kMethod)) == 0, "Method takes a pointer to a member function: Method<&Reader::f>");
};

// A noexcept member function matches these too: its pointer converts to the one
// without noexcept.
template <class Object, class Result, class... Args, Result (Object::*kMethod)(Args...)>
struct Method<kMethod> {
  Object* object;
  Result operator()(Args... args) const {
    return (object->*kMethod)(std::forward<Args>(args)...);
  }
};

template <class Object, class Result, class... Args, Result (Object::*kMethod)(Args...) const>
struct Method<kMethod> {
  const Object* object;
  Result operator()(Args... args) const {
    return (object->*kMethod)(std::forward<Args>(args)...);
  }
};

}  // namespace tabparse
