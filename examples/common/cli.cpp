/*
 * Turns the command line into checked Options and gives a run its input. A usage error ends the
 * process inside parse_options; later failures to open, read or allocate are thrown as InputError,
 * with the system's reason already in the message.
 */
#include "examples/common/cli.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace examples {

namespace {

void print_usage(std::FILE* to, const Usage& usage) {
  std::fprintf(
      to,
      "usage: %s [--generated] [--pieces N] [FILE]\n"
      "  reads %s from FILE, or from standard input when FILE is - or absent,\n"
      "  and prints %s; the first error says where and why the text was rejected\n"
      "  --generated  use the parser generated at build time, not the one built at run time\n"
      "  --pieces N   read and parse the text in pieces of N bytes, as it arrives;\n"
      "               N is 1 to 67108864 (64 MiB)\n"
      "  --help       print this and exit\n"
      "exit status: 0 read, 1 rejected, 2 usage error, input that cannot be read or held in memory, or output\n"
      "  that cannot be written\n",
      usage.program, usage.reads, usage.writes);
}

[[noreturn]] void usage_error(const Usage& usage, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", usage.program, why.c_str());
  print_usage(stderr, usage);
  std::exit(kFailed);
}

}  // namespace

Options parse_options(int argc, char** argv, const Usage& usage) {
  Options options;
  bool have_path = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      print_usage(stdout, usage);
      std::exit(0);
    } else if (argument == "--generated") {
      options.generated = true;
    } else if (argument == "--pieces") {
      if (i + 1 == argc) usage_error(usage, "--pieces needs a size");
      const std::string_view size = argv[++i];
      // from_chars stops at the first byte that is no digit, so the end pointer is compared too:
      // "64k" parses as 64 but stops at the k and is refused. An empty size, or one too large for
      // size_t, sets ec.
      const auto parsed = std::from_chars(size.data(), size.data() + size.size(), options.piece);
      if (parsed.ec != std::errc() || parsed.ptr != size.data() + size.size() || options.piece == 0 ||
          options.piece > kMostPiece)
        usage_error(usage, "--pieces needs a size of 1 to " + std::to_string(kMostPiece) + " bytes, not '" +
                               std::string(size) + "'");
    } else if (argument.size() > 1 && argument.starts_with('-')) {
      usage_error(usage, "unknown option " + std::string(argument));
    } else if (have_path) {
      usage_error(usage, "one FILE at most");
    } else if (argument.empty()) {
      // An empty path in Options means standard input, so taking "" here would quietly read that
      // instead.
      usage_error(usage, "an empty FILE name");
    } else {
      // Set for "-" too, so "- data" counts as two files, although "-" leaves the path empty.
      have_path = true;
      if (argument != "-") options.path = argument;
    }
  }
  return options;
}

std::string why_not() { return std::strerror(errno); }

std::unique_ptr<char[]> piece_buffer(std::size_t size) {
  try {
    return std::make_unique_for_overwrite<char[]>(size);
  } catch (const std::bad_alloc&) {
    throw InputError{"cannot allocate a piece of " + std::to_string(size) + " bytes: " + std::strerror(ENOMEM)};
  }
}

Input::Input(const std::string& path) : file_(stdin), name_(path.empty() ? "standard input" : path) {
  if (!path.empty()) {
    file_ = std::fopen(path.c_str(), "rb");
    // A throw here leaves the constructor unfinished, so the destructor does not run and fclose
    // never gets the null.
    if (file_ == nullptr) throw InputError{"cannot open " + path + ": " + std::strerror(errno)};
  }
}

Input::~Input() {
  if (file_ != stdin) std::fclose(file_);
}

std::size_t Input::read(char* buffer, std::size_t size) {
  const std::size_t n = std::fread(buffer, 1, size, file_);
  // Bytes read before an error are returned first; the stream's error mark stays set, so a later
  // call that gets nothing throws instead of reporting the end.
  if (n == 0 && std::ferror(file_)) throw InputError{"cannot read " + name_ + ": " + std::strerror(errno)};
  return n;
}

std::string Input::read_all() {
  std::string text;
  char buffer[65536];
  while (const std::size_t n = read(buffer, sizeof buffer)) text.append(buffer, n);
  return text;
}

}  // namespace examples
