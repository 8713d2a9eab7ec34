#pragma once
// The head of an HTTP/1.1 request: the request line, the header lines, and the
// empty line that ends the head; what follows it (a body) is not read.
//
//   head         = request-line header-line* CR LF
//   request-line = token SP target SP "HTTP/" digit '.' digit CR LF
//   header-line  = token ':' field-byte* CR LF   the value, blanks around it dropped
//   token        = tchar+                        a method or a header name
//
// The grammar is the whole head, and accepts at its last byte, so a run over a
// longer text stops there. A header line is decided by its first byte (a token's,
// where the empty line has CR) and, once begun, committed: a header cut short, or
// a name followed by CR, is an error where it stops, not the end of the head.
//
// The method, the target, the version, and each header's name and value are
// captured: their handlers receive the bytes as one view; a line is written at its LF.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/automaton.h"
#include "engine/callback.h"
#include "engine/method.h"
#include "examples/common/hand_result.h"

namespace http {

// The state of a run: the request read so far, line by line. Handlers call its
// methods with the text of each part of a line, and at the LF that ends the line.
// They are defined here, so that every form of a run (the hand loop too) can
// inline them.
class Reader {
 public:
  // With `out`, each part of the head is written there as a line as it is read.
  explicit Reader(std::string* out = nullptr) : out_(out) {}

  void request_method(std::string_view method) { method_.assign(method); }
  void request_target(std::string_view target) { target_.assign(target); }
  void request_version(std::string_view version) { version_.assign(version); }
  void end_request(int) {
    if (out_ != nullptr) write_request();
  }
  void name(std::string_view name) {
    field_ = Field{fields_.size(), name.size(), 0};
    fields_.append(name);
  }
  // A header's value as written, blanks around it and all.
  void value(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    field_.value_size = value.size();
    fields_.append(value);
  }
  void end_header(int) {
    headers_.push_back(field_);
    if (out_ != nullptr) write_header();
  }
  void end_head(int) { head_ended_ = true; }

  bool head_ended() const { return head_ended_; }
  const std::string& method() const { return method_; }
  const std::string& target() const { return target_; }
  const std::string& version() const { return version_; }
  std::size_t headers() const { return headers_.size(); }
  // The name and the value of the i-th header, in the order of the head.
  std::pair<std::string_view, std::string_view> header(std::size_t i) const;

 private:
  // Where a header is kept in fields_: its name, and its value right after it.
  struct Field {
    std::size_t at;
    std::size_t name_size;
    std::size_t value_size;
  };

  void write_request();
  void write_header();

  std::string* out_;
  std::string method_;
  std::string target_;
  std::string version_;
  std::string fields_;  // the names and values of the headers, one after another
  std::vector<Field> headers_;
  Field field_{};  // the header being read
  bool head_ended_ = false;
};

using tabparse::Method;

inline constexpr tabparse::CallDirectly<Method<&Reader::request_method>, Method<&Reader::request_target>,
                                        Method<&Reader::request_version>, Method<&Reader::end_request>,
                                        Method<&Reader::name>, Method<&Reader::value>, Method<&Reader::end_header>,
                                        Method<&Reader::end_head>>
    kDirect{};

// The head of a request, its handlers calling `reader`.
tabparse::Automaton head_grammar(Reader& reader);

// The same job by hand: the same calls on `reader`, and the same end, just past
// the head or at the byte where it goes wrong.
using examples::HandResult;
HandResult hand_parse(std::string_view text, Reader& reader);

}  // namespace http
