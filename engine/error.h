#pragma once
// Errors that the engine raises. Every one derives from Error, a
// std::runtime_error, and carries the text that a program prints for it: a name,
// and for most errors a message, shown as Name("message"), which is also what().

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace tabparse {

class Error : public std::runtime_error {
 public:
  // name: the error's kind as printed; message: empty for errors without a text.
  Error(std::string name, std::string message)
      : std::runtime_error(format(name, message)), name_(std::move(name)), message_(std::move(message)) {}

  const std::string& name() const noexcept { return name_; }
  const std::string& message() const noexcept { return message_; }

 private:
  static std::string format(const std::string& name, const std::string& message) {
    return message.empty() ? name : name + "(\"" + message + "\")";
  }

  std::string name_;
  std::string message_;
};

// An argument that the operation cannot work with.
class InvalidArgument : public Error {
 public:
  explicit InvalidArgument(std::string message) : Error("Invalid_argument", std::move(message)) {}
};

// A table or automaton read at an index that does not exist: a target outside
// the automaton, an undefined step, an operand with fewer than three states.
class IndexOutOfBounds : public InvalidArgument {
 public:
  IndexOutOfBounds() : InvalidArgument("index out of bounds") {}
};

// A run taken in pieces that was fed or finished after it had ended: at an exit,
// at the end of its text, or by an error. `operation` is "feed" or "finish".
class RunEnded : public InvalidArgument {
 public:
  explicit RunEnded(const std::string& operation) : InvalidArgument(operation + ": the run has ended") {}
};

// A run in pieces that would keep more than `limit` bytes for a capture that is
// still open (engine/run/captures.h).
class CaptureTooLong : public InvalidArgument {
 public:
  explicit CaptureTooLong(std::size_t limit)
      : InvalidArgument("capture longer than " + std::to_string(limit) + " bytes"), limit_(limit) {}
  std::size_t limit() const noexcept { return limit_; }

 private:
  std::size_t limit_;
};

// A grammar that cannot be compiled into a parser that always ends: a cycle of
// moves that consume nothing, a step that calls an empty handler, or forwarding
// states that break the reserved layout. It names the state at fault (in the
// grammar's own numbering) and, where one symbol is at fault, that symbol; and,
// where construction can tell, the place in the author's terms: the combinators
// that hold the state (`path`, "many > optional") and the shortest text that
// leads a run there with the symbols at fault (`where`, "reading any byte but 'a',
// or end of text, at the start"):
//   malformed grammar: in many > optional, reading any byte but 'a', or end of text, at the start (state 6): why
class MalformedGrammar : public InvalidArgument {
 public:
  static constexpr int kAnySymbol = -1;

  MalformedGrammar(int state, int symbol, std::string why, std::string path = {}, std::string where = {})
      : InvalidArgument(format(state, symbol, why, path, where)),
        state_(state),
        symbol_(symbol),
        why_(std::move(why)),
        path_(std::move(path)),
        where_(std::move(where)) {}

  int state() const noexcept { return state_; }
  int symbol() const noexcept { return symbol_; }
  const std::string& why() const noexcept { return why_; }
  const std::string& path() const noexcept { return path_; }    // empty when not known
  const std::string& where() const noexcept { return where_; }  // empty when no run gets there

  // The same fault, with the state given in another numbering (a pass may renumber
  // states; the message should name the state as the grammar's author built it).
  MalformedGrammar renumbered(int state) const { return MalformedGrammar(state, symbol_, why_, path_, where_); }

 private:
  static std::string format(int state, int symbol, const std::string& why, const std::string& path,
                            const std::string& where);

  int state_;
  int symbol_;
  std::string why_;
  std::string path_;
  std::string where_;
};

// Generated code bound to a Parser whose table is not the one it was generated
// from (a stale generated file, or a grammar that changed since). It names the
// first state and symbol whose step differs, or kAnySymbol for a difference of the
// whole table, and says what each side holds there.
class GeneratedCodeMismatch : public InvalidArgument {
 public:
  static constexpr int kAnySymbol = -1;

  GeneratedCodeMismatch(int state, int symbol, std::string why)
      : InvalidArgument(format(state, symbol, why)), state_(state), symbol_(symbol), why_(std::move(why)) {}

  int state() const noexcept { return state_; }
  int symbol() const noexcept { return symbol_; }
  const std::string& why() const noexcept { return why_; }

 private:
  static std::string format(int state, int symbol, const std::string& why);

  int state_;
  int symbol_;
  std::string why_;
};

}  // namespace tabparse
