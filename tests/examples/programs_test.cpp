// The example programs end to end: their output, their messages on standard error
// and their exit status, for good input, rejected input, input that cannot be read
// and usage errors, with the parser built at run time and generated, whole and in
// pieces.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string out;
  std::string err;
  int status;
  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "{status " << o.status << ", out \"" << o.out << "\", err \"" << o.err << "\"}";
  }
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `program` with `arguments` (shell words), `input` on its standard input.
// Its standard output goes to `output`, or is read back when that is empty.
Outcome run(const std::string& program, const std::string& arguments, const std::string& input = "",
            const std::string& output = "") {
  const fs::path dir = fs::temp_directory_path() / ("examples_programs_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "in", std::ios::binary) << input;
  const std::string command = program + " " + arguments + " < " + (dir / "in").string() + " > " +
                              (output.empty() ? (dir / "out").string() : output) + " 2> " + (dir / "err").string();
  const int status = std::system(command.c_str());
  Outcome outcome{read_file(dir / "out"), read_file(dir / "err"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  fs::remove_all(dir);
  return outcome;
}

const std::string kRecords = RECORDS_PATH;
const std::string kCsv = CSV_PATH;
const std::string kHttp = HTTP_HEAD_PATH;
const std::string kSamples = SAMPLES_DIR;

// Every form of the run gives the same outcome: run-time or generated, whole or in
// pieces of one byte and of seven.
void expect_in_every_form(const std::string& program, const std::string& arguments, const std::string& input,
                          const Outcome& expected) {
  for (const char* form :
       {"", "--generated", "--pieces 1", "--pieces 7", "--generated --pieces 1", "--generated --pieces 7"}) {
    EXPECT_EQ(run(program, std::string(form) + " " + arguments, input), expected) << program << " " << form;
  }
}

TEST(ExamplePrograms, ReadTheirSamples) {
  expect_in_every_form(kRecords, kSamples + "/records/sample.txt", "",
                       {"id = 42\ntemp = -3.5\nname = \"abc\"\nid = 43\ntemp = 12.25\nname = \"pump_2\"\n"
                        "id = 44\ntemp = 0.5\nname = \"valve-7\"\n",
                        "", 0});
  expect_in_every_form(kCsv, "-", read_file(kSamples + "/csv/sample.csv"),
                       {"1,2.5,\"plain\"\n-3,4,\"with, comma\"\n5,6,\"with \"\"quotes\"\"\"\n", "", 0});
  expect_in_every_form(kHttp, kSamples + "/http/sample.txt", "",
                       {"method GET\ntarget /index.html?q=1\nversion 1.1\nheader Host: example.com\n"
                        "header User-Agent: curl/8.0\nheader Accept: */*\nhead 86 bytes\n",
                        "", 0});
}

// A rejected text: what came before it is printed, then one message, status 1.
TEST(ExamplePrograms, SayWhereAndWhyATextIsRejected) {
  expect_in_every_form(kRecords, "", "id=42;temp=3.;",
                       {"id = 42\n", "records: standard input: line 1, column 14: found ';', expected '0'..'9'\n", 1});
  expect_in_every_form(
      kCsv, "", "1,2\n3,,4\n",
      {"1,2\n", "csv: standard input: line 2, column 3: found ',', expected a cell\n", 1});
  expect_in_every_form(kHttp, "", "Host: a\r\n\r\n",
                       {"",
                        "http_head: standard input: line 1, column 5: found ':', expected ' ' or a token character\n",
                        1});
}

// A text cut inside a record, a quoted field or a header line, or a header line
// ended without its CR: rejected where it goes wrong, not read as if the part had
// not begun.
TEST(ExamplePrograms, SayWhereATextIsCut) {
  expect_in_every_form(
      kRecords, "", "id=1;\nid=4",
      {"id = 1\n", "records: standard input: line 2, column 5: found end of text, expected '.', '0'..'9' or ';'\n", 1});
  expect_in_every_form(kCsv, "", "1,2\n3,\"ab\ncd",
                       {"1,2\n", "csv: standard input: line 3, column 3: found end of text, expected any byte\n", 1});
  const std::string request = "method GET\ntarget /\nversion 1.1\n";
  const std::string field = "expected '\\t', '\\r', ' '..'~' or 0x80..0xFF\n";
  expect_in_every_form(kHttp, "", "GET / HTTP/1.1\r\nHost: a",
                       {request, "http_head: standard input: line 2, column 8: found end of text, " + field, 1});
  expect_in_every_form(kHttp, "", "GET / HTTP/1.1\r\nHost: a\n\r\n",
                       {request, "http_head: standard input: line 2, column 8: found '\\n', " + field, 1});
}

TEST(ExamplePrograms, SayWhyInputCannotBeRead) {
  const std::string missing = (fs::temp_directory_path() / "no such dir" / "x").string();
  EXPECT_EQ(run(kRecords, "'" + missing + "'"),
            (Outcome{"", "records: cannot open " + missing + ": No such file or directory\n", 2}));
  const std::string dir = fs::temp_directory_path().string();
  EXPECT_EQ(run(kCsv, "--pieces 3 " + dir), (Outcome{"", "csv: cannot read " + dir + ": Is a directory\n", 2}));
}

// Output that cannot be written is status 2, also when the text was rejected
// after it: the rejection is said, and then that the output was lost.
TEST(ExamplePrograms, SayWhyOutputCannotBeWritten) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string lost = "records: cannot write the output: No space left on device\n";
  for (const char* form : {"", "--generated", "--pieces 1", "--generated --pieces 7"}) {
    EXPECT_EQ(run(kRecords, form, "id=1;", "/dev/full"), (Outcome{"", lost, 2})) << form;
    EXPECT_EQ(
        run(kRecords, form, "id=1;\nid=4", "/dev/full"),
        (Outcome{"",
                 "records: standard input: line 2, column 5: found end of text, expected '.', '0'..'9' or ';'\n" + lost,
                 2}))
        << form;
  }
  EXPECT_EQ(run(kHttp, "--pieces 2", "GET / HTTP/1.1\r\nHost: a\r\n\r\n", "/dev/full"),
            (Outcome{"", "http_head: cannot write the output: No space left on device\n", 2}));
  // Nothing written, nothing lost: a rejection.
  EXPECT_EQ(run(kRecords, "", "=", "/dev/full").status, 1);
}

TEST(ExamplePrograms, AnswerHelpAndRefuseBadOptions) {
  for (const std::string& program : {kRecords, kCsv, kHttp}) {
    const Outcome help = run(program, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("[--generated] [--pieces N] [FILE]"), std::string::npos) << help;
    EXPECT_NE(help.out.find("N is 1 to 67108864 (64 MiB)"), std::string::npos) << help;
    for (const char* bad :
         {"--fast", "--pieces", "--pieces 0", "--pieces 12x", "a b", "--pieces 67108865", "--pieces 1000000000000",
          "--pieces 18446744073709551615", "--pieces 18446744073709551616"}) {
      const Outcome refused = run(program, bad);
      EXPECT_EQ(refused.status, 2) << program << " " << bad;
      EXPECT_NE(refused.err.find("usage: "), std::string::npos) << refused;
      EXPECT_EQ(refused.out, "");
    }
  }
}

// Records and lines far longer than a piece: the same messages as the whole text
// gives, in every form.
TEST(ExamplePrograms, SayWhereALongRecordOrLineGoesWrong) {
  const std::string key(10000, 'k');
  expect_in_every_form(kRecords, "", "a=1;\n" + key + "=;",
                       {"a = 1\n",
                        "records: standard input: line 2, column 10002: found ';', expected a value\n",
                        1});
  expect_in_every_form(kRecords, "", "a=1;\n" + key,
                       {"a = 1\n",
                        "records: standard input: line 2, column 10001: found end of text, expected '0'..'9', "
                        "'=', 'A'..'Z', '_' or 'a'..'z'\n",
                        1});
  expect_in_every_form(kHttp, "", "GET / HTTP/1.1\r\nX: " + std::string(10000, 'v') + "\n",
                       {"method GET\ntarget /\nversion 1.1\n",
                        "http_head: standard input: line 2, column 10004: found '\\n', expected '\\t', '\\r', ' '..'~' "
                        "or 0x80..0xFF\n",
                        1});
}

// In pieces, a run keeps the text of a key or a value still open at the end of a
// piece, up to 1 MiB: a longer one is refused with status 2, after the records
// before it. Read whole, the text is at hand, and a key of any length is read.
TEST(ExamplePrograms, RefuseInPiecesAKeyLongerThanARunKeeps) {
  const std::string key(std::size_t{2} << 20, 'k');
  const std::string text = "a=1;\n" + key + "=2;";
  for (const char* form : {"--pieces 65536", "--pieces 7", "--generated --pieces 65536", "--generated --pieces 7"}) {
    EXPECT_EQ(run(kRecords, form, text),
              (Outcome{"a = 1\n", "records: standard input: capture longer than 1048576 bytes\n", 2}))
        << form;
  }
  for (const char* form : {"", "--generated"})
    EXPECT_EQ(run(kRecords, form, text), (Outcome{"a = 1\n" + key + " = 2\n", "", 0})) << form;
}

// What a run holds: a piece, and neither the text nor the record it is in. The
// memory of the sanitizers' allocators is not the program's.
class ExampleProgramMemory : public tabparse::testing::ProgramDirectory {
 protected:
  tabparse::testing::ChildOutcome run_on(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& input_file, rlim_t address_space_limit = 0) {
    tabparse::testing::ChildOptions options;
    options.stdin_fd = ::open((dir_ / input_file).c_str(), O_RDONLY);
    options.address_space_limit = address_space_limit;
    return run(program, args, options);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
};

// A record followed by 64 MiB of blanks, which no handler keeps.
TEST_F(ExampleProgramMemory, ARunInPiecesHoldsOnlyItsPiece) {
  write("in", "id=1;" + std::string(std::size_t{64} << 20, ' ') + "x");
  for (const char* form : {"", "--generated"}) {
    std::vector<std::string> args{"--pieces", "65536"};
    if (*form != '\0') args.push_back(form);
    const tabparse::testing::ChildOutcome outcome = run_on(kRecords, args, "in");
    EXPECT_EQ(outcome.out, "id = 1\n") << form;
    EXPECT_EQ(outcome.err,
              "records: standard input: line 1, column 67108871: found end of text, expected '0'..'9', '=', "
              "'A'..'Z', '_' or 'a'..'z'\n")
        << form;
    EXPECT_EQ(outcome.status, 1);
    if (!tabparse::testing::kUnderAddressSanitizer) {
      EXPECT_LT(outcome.peak_kib, 24 * 1024) << form;
    }
  }
}

// The largest piece is taken without touching memory that a short input never
// reaches, and refused with status 2 where it cannot be allocated (a limit on
// the address space, which the sanitizers' own reservations would break).
TEST_F(ExampleProgramMemory, ALargePieceCostsWhatTheInputNeeds) {
  write("in", "id=42;");
  const tabparse::testing::ChildOutcome large = run_on(kRecords, {"--pieces", "67108864"}, "in");
  EXPECT_EQ(large.out, "id = 42\n");
  EXPECT_EQ(large.status, 0) << large.err;
  if (tabparse::testing::kUnderAddressSanitizer) GTEST_SKIP() << "memory figures are the sanitizer's";
  EXPECT_LT(large.peak_kib, 24 * 1024);
  const tabparse::testing::ChildOutcome refused = run_on(kRecords, {"--pieces", "67108864"}, "in", rlim_t{48} << 20);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "records: cannot allocate a piece of 67108864 bytes: Cannot allocate memory\n");
  EXPECT_EQ(refused.status, 2);
  // Read whole, a text larger than the memory left is refused the same way.
  write("large", std::string(std::size_t{64} << 20, ' '));
  const tabparse::testing::ChildOutcome whole = run_on(kRecords, {}, "large", rlim_t{48} << 20);
  EXPECT_EQ(whole.err, "records: out of memory\n");
  EXPECT_EQ(whole.status, 2);
}

}  // namespace
