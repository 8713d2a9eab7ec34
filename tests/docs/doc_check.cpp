// Keeps the documentation's code true: it turns the C++ blocks of a Markdown page
// into one program that runs them, and runs the shell commands that a page shows
// with their output, comparing that output.
//
//   doc_check snippets PAGE.md NAME OUT.cpp  writes the program of PAGE's C++ blocks
//                                            (NAME: the page as messages name it)
//   doc_check commands PAGE.md SOURCE BUILD  runs PAGE's console blocks in SOURCE
//
// The C++ blocks. Every ```cpp block is the body of a program of its own: its
// `#include` lines go at the top of the file, its `using namespace` lines at the
// top of its own namespace, every other line into one function that main() calls
// in turn, so a block may declare variables, lambdas and local classes, and
// nothing at namespace scope. The standard headers that blocks use most
// (<cassert> with assert on, <iostream>, <optional>, <string>, <string_view>,
// <vector>) are included for every block. A block says what it claims with
// assert(...), or with a comment at the end of a one-line statement:
//
//   parser("123;");   //=> true                  the expression equals the value
//   bool ok = parser("1");  //=> true            a declaration: the name equals it
//   literal("");      //=> throws InvalidArgument  raises that type (or a subclass)
//   literal("");      //=> throws InvalidArgument "Invalid_argument(\"literal of an empty word\")"
//                                                  ... with that what()
//
// A comment on the nearest non-blank line before a fence changes what the block is:
//   <!-- snippet: continues -->   appended to the program of the block before it
//   <!-- snippet: preamble -->    put in front of every later block of the page
//   <!-- snippet: not run -->     compiled, never run
//   <!-- snippet: file PATH -->   any fenced block: must be the file PATH, byte for byte
//   <!-- snippet: excerpt PATH --> any fenced block: its lines must appear in PATH, in a row
//   <!-- snippet: skip -->        neither compiled nor run
//
// The console blocks. In a ```console block, a line `$ command` (continued on the
// next line while it ends with a backslash) is a command, and the lines after it
// up to the next command or the fence are what it prints, standard output and
// standard error together. Each command runs in bash in SOURCE, with each
// `build-release/` replaced by BUILD's path, and must print exactly that.

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Line {
  int number;  // 1-based, in the page
  std::string text;
};

struct Block {
  std::string info;    // the fence's info string: "cpp", "console", ...
  std::string marker;  // what the snippet comment before it says, or empty
  int fence_line;      // the opening fence's line
  std::vector<Line> lines;
};

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<Block> blocks_of(const std::string& path) {
  std::istringstream in(read_file(path));
  const std::regex opening(R"(^(\s*)(```+|~~~+)\s*([^`\s]*).*$)");
  const std::regex marker(R"(^\s*<!--\s*snippet:\s*(.*?)\s*-->\s*$)");
  std::vector<Block> blocks;
  std::string line;
  std::string last_nonblank;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::smatch m;
    if (!std::regex_match(line, m, opening)) {
      if (!trim(line).empty()) last_nonblank = line;
      continue;
    }
    const auto indent = static_cast<std::size_t>(m[1].length());
    const std::string fence = m[2];
    Block block{m[3], "", number, {}};
    std::smatch mm;
    if (std::regex_match(last_nonblank, mm, marker)) block.marker = mm[1];
    bool closed = false;
    while (std::getline(in, line)) {
      ++number;
      const std::string t = trim(line);
      if (t.size() >= fence.size() && t.find_first_not_of(fence[0]) == std::string::npos) {
        closed = true;
        break;
      }
      // A block inside a list is indented as its fence is: the text starts past that.
      const std::size_t blanks = std::min(indent, std::min(line.size(), line.find_first_not_of(' ')));
      block.lines.push_back({number, line.substr(blanks)});
    }
    if (!closed) throw std::runtime_error(path + ":" + std::to_string(block.fence_line) + ": unclosed fence");
    blocks.push_back(std::move(block));
    last_nonblank.clear();
  }
  return blocks;
}

std::string text_of(const Block& block) {
  std::string text;
  for (const Line& l : block.lines) text += l.text + "\n";
  return text;
}

// A C++ string literal holding `s`.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// A raw string literal holding `s`, with a delimiter that `s` does not hold.
std::string raw(const std::string& s) {
  std::string delimiter = "doc";
  while (s.find(")" + delimiter + "\"") != std::string::npos) delimiter += "x";
  return "R\"" + delimiter + "(" + s + ")" + delimiter + "\"";
}

// One program: its own using-directives and body, made of one or more blocks.
struct Program {
  int first_line = 0;
  bool run = true;
  std::vector<Line> usings;
  std::vector<Line> body;
};

class Writer {
 public:
  Writer(std::string page_path, std::string page_name) : path_(std::move(page_path)), name_(std::move(page_name)) {}

  void add(const Block& block) {
    const std::string& marker = block.marker;
    if (marker == "skip") return;
    if (marker.rfind("file ", 0) == 0 || marker.rfind("excerpt ", 0) == 0) {
      const bool whole = marker.rfind("file ", 0) == 0;
      const std::string file = trim(marker.substr(whole ? 5 : 8));
      files_ += "  doc_check::file_holds(source, " + quoted(file) + ", " + raw(text_of(block)) + ", " +
                (whole ? "true" : "false") + ", " + std::to_string(block.fence_line) + ");\n";
      return;
    }
    if (block.info != "cpp" && block.info != "c++") return;
    if (!marker.empty() && marker != "continues" && marker != "preamble" && marker != "not run")
      throw std::runtime_error(where(block.fence_line) + "no snippet kind '" + marker + "'");
    Program program;
    if (marker == "continues") {
      if (programs_.empty()) throw std::runtime_error(where(block.fence_line) + "continues no block");
      program = programs_.back();
    } else {
      program.usings = preamble_.usings;
      program.body = preamble_.body;
    }
    program.first_line = block.fence_line + 1;
    program.run = marker != "not run";
    Program own;
    for (const Line& line : block.lines) {
      const std::string t = trim(line.text);
      if (t.rfind("#include", 0) == 0) {
        if (includes_.find(t + "\n") == std::string::npos) includes_ += t + "\n";
      } else if (t.rfind("using namespace ", 0) == 0) {
        own.usings.push_back(line);
      } else {
        own.body.push_back(line);
      }
    }
    program.usings.insert(program.usings.end(), own.usings.begin(), own.usings.end());
    program.body.insert(program.body.end(), own.body.begin(), own.body.end());
    if (marker == "preamble") {
      preamble_.usings.insert(preamble_.usings.end(), own.usings.begin(), own.usings.end());
      preamble_.body.insert(preamble_.body.end(), own.body.begin(), own.body.end());
    }
    programs_.push_back(std::move(program));
  }

  std::string text() const {
    std::string out = "// Generated by doc_check from " + name_ + ": its C++ blocks, one function each.\n";
    out += "#undef NDEBUG\n#include \"doc_check.h\"\n";
    out += includes_;
    for (std::size_t i = 0; i < programs_.size(); ++i) {
      const Program& p = programs_[i];
      out += "\nnamespace snippet_" + std::to_string(i) + " {\n";
      for (const Line& u : p.usings) out += trim(u.text) + "\n";
      out += "void run() {\n";
      for (const Line& l : p.body)
        out += "#line " + std::to_string(l.number) + " " + quoted(path_) + "\n" + statement(l) + "\n";
      out += "}\n}  // namespace snippet_" + std::to_string(i) + "\n";
    }
    out += "\nint main(int argc, char** argv) {\n";
    out += "  doc_check::page = " + quoted(name_) + ";\n";
    out += "  const std::string source = argc > 1 ? argv[1] : \".\";\n";
    out += "  (void)source;\n";
    for (std::size_t i = 0; i < programs_.size(); ++i)
      if (programs_[i].run)
        out += "  doc_check::run_snippet(" + std::to_string(programs_[i].first_line) + ", &snippet_" +
               std::to_string(i) + "::run);\n";
    out += files_;
    out += "  return doc_check::report();\n}\n";
    return out;
  }

 private:
  std::string where(int line) const { return name_ + ":" + std::to_string(line) + ": "; }

  // The line as the program holds it: its //=> claim, if it has one, made a check.
  std::string statement(const Line& line) const {
    static const std::regex claim(R"(^(\s*)(.*);\s*//=>\s*(.*?)\s*$)");
    static const std::regex throws(R"(^throws\s+([A-Za-z_:][A-Za-z_:0-9]*)\s*(.*)$)");
    static const std::regex declaration(R"(^([A-Za-z_][\w:<>, ]*[\w>&*]\s+)([A-Za-z_]\w*)\s*(=|\{|\().*$)");
    std::smatch m;
    if (!std::regex_match(line.text, m, claim)) return line.text;
    const std::string indent = m[1], code = m[2], value = m[3];
    const std::string at = std::to_string(line.number);
    std::smatch t;
    if (std::regex_match(value, t, throws)) {
      const std::string type = t[1], what = trim(t[2]);
      return indent + "try { static_cast<void>(" + code + "); doc_check::raised_nothing(" + at + ", " + quoted(code) +
             ", " + quoted(type) + "); } catch (const " + type + "& doc_error) { " +
             (what.empty() ? "static_cast<void>(doc_error);"
                           : "doc_check::what_is(doc_error, " + what + ", " + at + ");") +
             " }";
    }
    std::smatch d;
    if (std::regex_match(code, d, declaration) && trim(d[1]) != "return")
      return indent + code + "; doc_check::equal(" + std::string(d[2]) + ", " + value + ", " + at + ", " +
             quoted(d[2]) + ", " + quoted(value) + ");";
    return indent + "doc_check::equal(" + code + ", " + value + ", " + at + ", " + quoted(code) + ", " + quoted(value) +
           ");";
  }

  std::string path_;
  std::string name_;
  std::string includes_;
  std::string files_;
  Program preamble_;
  std::vector<Program> programs_;
};

int write_snippets(const std::string& page, const std::string& name, const std::string& output) {
  Writer writer(page, name);
  for (const Block& block : blocks_of(page)) writer.add(block);
  const std::string text = writer.text();
  // Written only when it changes, so that a page edited outside its code rebuilds nothing.
  std::ifstream old(output, std::ios::binary);
  if (old) {
    std::ostringstream was;
    was << old.rdbuf();
    if (was.str() == text) return 0;
  }
  std::ofstream out(output, std::ios::binary);
  out << text;
  return out ? 0 : 1;
}

std::string shell_quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

int run_commands(const std::string& page, const std::string& source, const std::string& build) {
  int commands = 0;
  int failures = 0;
  for (const Block& block : blocks_of(page)) {
    if (block.info != "console") continue;
    struct Command {
      int line;
      std::string text;
      std::string expected;
    };
    std::vector<Command> list;
    bool continued = false;
    for (const Line& line : block.lines) {
      if (continued) {
        list.back().text += "\n" + line.text;
        continued = !line.text.empty() && line.text.back() == '\\';
      } else if (line.text.rfind("$ ", 0) == 0) {
        list.push_back({line.number, line.text.substr(2), ""});
        continued = line.text.back() == '\\';
      } else if (!list.empty()) {
        list.back().expected += line.text + "\n";
      } else {
        std::cerr << page << ":" << line.number << ": output before any command\n";
        ++failures;
      }
    }
    for (const Command& command : list) {
      ++commands;
      const std::string text = replace_all(command.text, "build-release/", build + "/");
      const std::string shell = "cd " + shell_quoted(source) + " && bash -c " + shell_quoted(text) + " 2>&1";
      std::FILE* pipe = popen(shell.c_str(), "r");
      if (pipe == nullptr) {
        std::cerr << "cannot run bash\n";
        return 1;
      }
      std::string output;
      std::array<char, 4096> buffer{};
      while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
      pclose(pipe);
      if (output != command.expected) {
        ++failures;
        std::cerr << page << ":" << command.line << ": $ " << command.text << "\nprinted:\n"
                  << output << "where the page shows:\n"
                  << command.expected << "\n";
      }
    }
  }
  std::cout << commands << " commands run, " << failures << " printed what the page does not show\n";
  return failures == 0 && commands > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "snippets") return write_snippets(args[1], args[2], args[3]);
    if (args.size() == 4 && args[0] == "commands") return run_commands(args[1], args[2], args[3]);
    std::cerr << "usage: doc_check snippets PAGE.md NAME OUT.cpp | doc_check commands PAGE.md SOURCE BUILD\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "doc_check: " << e.what() << "\n";
    return 1;
  }
}
