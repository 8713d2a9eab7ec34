// Emits one large grammar (bench/large/large_grammars.h) and writes what the
// measurements need beside it; reports the emitter's CPU time and the peak
// resident memory of the whole process.
//
//   large_emit keywords N OUT.h WORDS.txt TEXT.txt BYTES
//   large_emit lexer 0 OUT.h - TEXT.txt BYTES
//
// WORDS.txt gets the words one a line (for the lexer generator's input); TEXT.txt
// about BYTES of text that the grammar accepts whole. The struct is LargeParser.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <string>

#include "bench/large/large_grammars.h"
#include "engine/compile.h"
#include "engine/parser.h"
#include "engine/emit.h"

namespace {

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: large_emit keywords|lexer N OUT.h WORDS.txt TEXT.txt BYTES\n");
    return 2;
  }
  try {
    const std::string shape = argv[1];
    const std::size_t count = std::strtoul(argv[2], nullptr, 10);
    const std::size_t bytes = std::strtoul(argv[6], nullptr, 10);
    large::Counts counts;
    tabparse::Automaton grammar;
    std::vector<std::string> words;
    if (shape == "keywords") {
      words = large::words(count);
      grammar = large::keywords(words, counts);
    } else if (shape == "lexer") {
      grammar = large::lexer(counts);
    } else {
      throw std::runtime_error("unknown shape " + shape);
    }
    double started = cpu_seconds();
    const tabparse::CompactTable table = tabparse::compile(grammar);
    const double compiled = cpu_seconds() - started;
    std::string text;
    if (shape == "keywords") {
      // The words that a run of the grammar accepts on their own: alt does not give
      // back what a failed alternative consumed, so a word whose first letters begin
      // an earlier word is never reached.
      auto parser = tabparse::make_parser([] { return true; }, [] { return false; }, grammar, large::Direct{});
      std::vector<std::string> accepted;
      for (const std::string& word : words) {
        counts = {};
        if (parser(word + ' ') && counts.tokens == 1) accepted.push_back(word);
      }
      std::fprintf(stderr, "%zu of %zu words are reached\n", accepted.size(), words.size());
      text = large::keywords_text(accepted, bytes);
      std::string list;
      for (const std::string& word : words) list += word + '\n';
      write(argv[4], list);
    } else {
      text = large::lexer_text(bytes);
    }
    write(argv[5], text);
    tabparse::EmitOptions options;
    options.name = "LargeParser";
    options.profile = text.substr(0, 1 << 16);
    started = cpu_seconds();
    const std::string header = tabparse::emit_parser(table, large::Direct::types, options);
    const double emitted = cpu_seconds() - started;
    write(argv[3], header);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %zu classes %zu compile_s %.3f emit_s %.3f header_bytes %zu peak_mb %.1f\n", table.rows(),
                table.width(), compiled, emitted, header.size(), static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "large_emit: %s\n", e.what());
    return 2;
  }
}
