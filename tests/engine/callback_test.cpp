// Callbacks: copies share one callable, and a callee's type tells which stored
// callable it holds, so that a run may call it directly.

#include <gtest/gtest.h>

#include "engine/callback.h"

namespace tabparse {
namespace {

struct Counter {
  int count = 0;
  void operator()() { ++count; }
  void operator()(int code) { count += code; }
};
struct Other {
  void operator()() const {}
};

TEST(Callback, TypeNamesTheStoredCallable) {
  const Handler h(Counter{});
  const CharHandler c(Counter{});
  EXPECT_EQ(h.callee()->type, Handler::type_of<Counter>());
  EXPECT_EQ(c.callee()->type, CharHandler::type_of<Counter>());
  // The same callable type stored as a Handler and as a CharHandler is called
  // differently, so the two must not be mistaken for each other.
  EXPECT_NE(Handler::type_of<Counter>(), CharHandler::type_of<Counter>());
  EXPECT_NE(Handler::type_of<Counter>(), Handler::type_of<Other>());
  EXPECT_NE(Handler(Other{}).callee()->type, Handler::type_of<Counter>());
}

TEST(Callback, StoredIsTheCallableThatEveryCopyCalls) {
  const CharHandler c(Counter{});
  const CharHandler copy = c;
  copy(5);
  Counter& stored = CharHandler::stored<Counter>(c.callee());
  EXPECT_EQ(stored.count, 5);
  stored(2);  // directly, as a run does
  c.callee()->thunk(c.callee(), 3);  // through the thunk that a run uses otherwise
  EXPECT_EQ(CharHandler::stored<Counter>(copy.callee()).count, 10);

  const Handler h(Counter{});
  h.callee()->thunk(h.callee(), 99);  // a Handler ignores the code
  EXPECT_EQ(Handler::stored<Counter>(h.callee()).count, 1);
}

}  // namespace
}  // namespace tabparse
