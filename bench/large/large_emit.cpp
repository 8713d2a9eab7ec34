// Emits one large grammar (bench/large/large_grammars.h) and writes what the
// measurements need beside it; reports the emitter's CPU time and the peak
// resident memory of the whole process.
//
//   large_emit keywords|trie N OUT.h WORDS.txt TEXT.txt BYTES
//   large_emit lexer|heads 0 OUT.h - TEXT.txt BYTES
//
// WORDS.txt gets the words one a line (for the lexer generator's input); TEXT.txt
// about BYTES of text that the grammar accepts whole, whose first 64 KiB are the
// emitter's profile. The struct is LargeParser.

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_set>

#include "bench/large/large_grammars.h"
#include "engine/compile.h"
#include "engine/emit.h"

namespace {

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// How many different words a word list's text holds (0 for another shape's).
std::size_t distinct_words(large::Shape shape, std::string_view text) {
  if (!large::is_word_list(shape)) return 0;
  std::unordered_set<std::string_view> seen;
  for (std::size_t at = 0, end; (end = text.find(' ', at)) != std::string_view::npos; at = end + 1)
    seen.insert(text.substr(at, end - at));
  return seen.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: large_emit keywords|trie|lexer|heads N OUT.h WORDS.txt TEXT.txt BYTES\n");
    return 2;
  }
  try {
    const large::Shape shape = large::shape_named(argv[1]);
    const std::size_t count = std::strtoul(argv[2], nullptr, 10);
    const std::size_t bytes = std::strtoul(argv[6], nullptr, 10);
    large::Counts counts;
    large::Grammar grammar = large::grammar(shape, count, counts);
    double started = cpu_seconds();
    const tabparse::CompactTable table = tabparse::compile(grammar.automaton);
    const double compiled = cpu_seconds() - started;
    // The table holds the handlers: the automaton, the larger part of the
    // grammar, is let go before the text is chosen, and the pages its many small
    // pieces held go back to the system, where the Parser's Program, allocated
    // apart from them, would have stacked on top of them.
    grammar.automaton = {};
    malloc_trim(0);
    // A keyword set's text is found by a Parser over the table, let go before
    // the emitter runs: its Program was the larger part of this process's peak.
    std::string text = large::text(shape, grammar, table, counts, bytes);
    write(argv[5], text);
    const std::size_t words_in_text = distinct_words(shape, text);
    tabparse::EmitOptions options;
    options.name = "LargeParser";
    options.profile = text.substr(0, 1 << 16);
    text = {};  // written: only the profile is emitted from
    if (large::is_word_list(shape)) {
      std::string list;
      for (const std::string& word : grammar.words) list += word + '\n';
      write(argv[4], list);
    }
    // The emitter reads the table alone: a host that emits need not keep the grammar.
    grammar = {};
    started = cpu_seconds();
    const std::string header = tabparse::emit_parser(table, large::Direct::types, options);
    const double emitted = cpu_seconds() - started;
    write(argv[3], header);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %zu classes %zu words_in_text %zu compile_s %.3f emit_s %.3f header_bytes %zu peak_mb %.1f\n",
                table.rows(), table.width(), words_in_text, compiled, emitted, header.size(),
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "large_emit: %s\n", e.what());
    return 2;
  }
}
