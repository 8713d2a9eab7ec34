#pragma once
// What the example programs share: their options, reading a file or standard
// input whole or in pieces, and the run of a parser over it, writing what the
// handlers produced and, for a rejected text, where and why.
//
//   PROGRAM [--generated] [--pieces N] [FILE]
//
// Exit status: 0 when the text was read, 1 when it was rejected (the message says
// where and why), 2 for a usage error, input that cannot be read or held in
// memory (in pieces, a key or a value longer than a run keeps between pieces), or
// output that cannot be written (whatever the text was: the output is lost).

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "engine/error.h"
#include "examples/common/text_run.h"

namespace examples {

inline constexpr int kRejected = 1;
inline constexpr int kFailed = 2;

// The largest piece --pieces takes: 64 MiB. A larger piece streams no better (a
// pipe gives 64 KiB at a time) and could not be allocated on every machine; one
// is refused, not cut to this, since the option says how the text is fed.
inline constexpr std::size_t kMostPiece = std::size_t{64} << 20;

struct Options {
  bool generated = false;  // the parser generated at build time, not the one built at run time
  std::size_t piece = 0;   // read and parse in pieces of this many bytes; 0: the whole text at once
  std::string path;        // empty: standard input
};

// What a program says in --help and in usage errors.
struct Usage {
  const char* program;  // its name
  const char* reads;    // what it reads, a short phrase
  const char* writes;   // what it prints, a short phrase
};

// The options in argv; for --help prints the usage and exits with 0, for a usage
// error prints it to standard error and exits with kFailed.
Options parse_options(int argc, char** argv, const Usage& usage);

// A file, or standard input, read whole or piece by piece. Raises InputError with
// the system's reason when it cannot be opened or read.
class Input {
 public:
  explicit Input(const std::string& path);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Up to `size` bytes into `buffer`; 0 at the end of the input.
  std::size_t read(char* buffer, std::size_t size);
  std::string read_all();
  const std::string& name() const { return name_; }

 private:
  std::FILE* file_;
  std::string name_;
};

// Input that cannot be opened or read, or output that cannot be written.
struct InputError {
  std::string message;
};

// The system's reason for the last failed call.
std::string why_not();

// A buffer for pieces of `size` bytes, left unwritten so that the memory a short
// input never reaches is never touched. Raises InputError when it cannot be had.
std::unique_ptr<char[]> piece_buffer(std::size_t size);

// Runs `parser` over the input named by `options`, whole or in pieces, writing to
// standard output what the handlers wrote to `out` (after each piece, so that a
// long input streams). A run that ends inside a piece leaves the rest of the input
// unread. `at_end` is told the bytes the run consumed, once it has accepted the
// text. Returns the exit status; output that cannot be written ends the run with
// kFailed, after a rejection too.
template <class P>
int run_text(const P& parser, const Options& options, const Usage& usage, std::string& out,
             std::function<void(std::size_t)> at_end = {}) {
  std::string lost;  // why the output could not be written, once it could not
  auto write = [&] {
    if (lost.empty() && std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) lost = why_not();
    out.clear();
    return lost.empty();
  };
  // Everything written and flushed, then the message, if any, and the status.
  auto end = [&](int status, const std::string& message) {
    if (write() && (std::fflush(stdout) != 0 || std::ferror(stdout))) lost = why_not();
    if (!message.empty()) std::fprintf(stderr, "%s: %s\n", usage.program, message.c_str());
    if (lost.empty()) return status;
    std::fprintf(stderr, "%s: cannot write the output: %s\n", usage.program, lost.c_str());
    return kFailed;
  };
  std::string name;  // the input's, once it is open
  try {
    Input input(options.path);
    name = input.name();
    Ran ran;
    if (options.piece == 0) {
      ran = run_whole(parser, input.read_all());
    } else {
      const std::unique_ptr<char[]> buffer = piece_buffer(options.piece);
      PieceRun run(parser);
      for (;;) {
        const std::size_t n = input.read(buffer.get(), options.piece);
        if (n == 0) {
          ran = run.finish();
          break;
        }
        if (std::optional<Ran> ended = run.feed(std::string_view(buffer.get(), n))) {
          ran = *std::move(ended);
          break;
        }
        if (!write()) return end(kFailed, "");
      }
    }
    if (ran.error) return end(kRejected, input.name() + ": " + *ran.error);
    write();
    if (at_end) at_end(ran.consumed);
    return end(0, "");
  } catch (const InputError& error) {
    return end(kFailed, error.message);
  } catch (const std::bad_alloc&) {
    return end(kFailed, "out of memory");
  } catch (const tabparse::CaptureTooLong& error) {
    // In pieces, the text of a key or a value that is still open is all the run
    // keeps beyond its piece, up to a limit.
    return end(kFailed, name + ": " + error.message());
  }
}

}  // namespace examples
