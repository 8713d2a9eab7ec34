#pragma once
// The one way tests record handler calls: every handler made by a CallLog appends
// its call to the log they share, a Handler as its name, a CharHandler as
// name(symbol), a TextHandler as name[text], so that two runs compare call for call.

#include <cstddef>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/callback.h"
#include "engine/text/symbol.h"

namespace tabparse::testing {

// Handler calls in order, each as name or name(symbol); a test may append how the
// run ended.
using Log = std::vector<std::string>;

// Stops a run that would otherwise go round a cycle for ever.
struct Exhausted : std::runtime_error {
  Exhausted() : std::runtime_error("call budget exhausted") {}
};

// What a handler of a CallLog raises when it is called with the code it throws on.
struct HandlerError : std::runtime_error {
  explicit HandlerError(const std::string& name) : std::runtime_error(name + " threw") {}
};

// What every handler of a CallLog does: logs its name, with the code when it gets
// one, and throws HandlerError after logging a call with `throw_on`, or Exhausted
// once the log holds more than `budget` calls.
// As a type of its own, a run can be told to call it directly (CallDirectly<Logged>);
// the plain handlers wrap it in a lambda, a type that no run calls directly.
struct Logged {
  std::shared_ptr<Log> log;
  std::string name;
  std::size_t budget;
  int throw_on = -1;  // a code, or -1: never
  void operator()() const { append(name); }
  void operator()(int code) const {
    append(name + "(" + detail::show_symbol(code) + ")");
    if (code == throw_on) throw HandlerError(name);
  }
  void operator()(std::string_view text) const { append(name + "[" + std::string(text) + "]"); }
  void append(std::string entry) const {
    log->push_back(std::move(entry));
    if (log->size() > budget) throw Exhausted();
  }
};

class CallLog {
 public:
  static constexpr std::size_t kDefaultBudget = 2000;
  // A run that makes more than `budget` calls is stopped with Exhausted.
  explicit CallLog(std::size_t budget = kDefaultBudget) : budget_(budget) {}

  Handler handler(const std::string& name) const {
    return Handler([logged = logged(name)] { logged(); }, name);
  }
  CharHandler char_handler(const std::string& name) const {
    return CharHandler([logged = logged(name)](int code) { logged(code); }, name);
  }
  // A TextHandler logs name[text].
  TextHandler text_handler(const std::string& name) const {
    return TextHandler([logged = logged(name)](std::string_view text) { logged(text); }, name);
  }
  TextHandler direct_text_handler(const std::string& name) const { return TextHandler(logged(name), name); }
  Handler direct_handler(const std::string& name) const { return Handler(logged(name), name); }
  CharHandler direct_char_handler(const std::string& name) const { return CharHandler(logged(name), name); }
  // Handlers that throw HandlerError when called with `code`, directly and not.
  CharHandler direct_throwing(const std::string& name, int code) const {
    return CharHandler(Logged{log_, name, budget_, code}, name);
  }
  CharHandler throwing(const std::string& name, int code) const {
    return CharHandler([logged = Logged{log_, name, budget_, code}](int c) { logged(c); }, name);
  }
  Logged logged(const std::string& name) const { return Logged{log_, name, budget_}; }

  Log& log() const { return *log_; }
  const Log& calls() const { return *log_; }
  // The calls so far, leaving the log empty.
  Log take() const { return std::exchange(*log_, {}); }

 private:
  std::size_t budget_;
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
};

}  // namespace tabparse::testing
