// The first line of a text in pieces: over every text of up to six bytes of LF, CR
// and one other byte, cut in every way, the parts joined are the line that the
// benchmark program reads from the whole text (read_first_line), and nothing is
// given once an LF has ended the line.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "numbers/line_pieces.h"
#include "numbers/read_line.h"
#include "tests/support/texts.h"

namespace {

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string line_read_whole(const std::string& text) {
  std::unique_ptr<std::FILE, CloseFile> file(std::tmpfile());
  EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file.get()), text.size());
  std::rewind(file.get());
  return numbers_bench::read_first_line(file.get());
}

// The parts joined, checking that each view of the piece's bytes lies in it.
std::string line_in_pieces(const std::string& text, std::size_t cuts) {
  numbers_stream::FirstLinePieces line;
  std::string joined;
  std::size_t from = 0;
  for (std::size_t at = 1; at <= text.size(); ++at) {
    if (at < text.size() && (cuts >> (at - 1) & 1) == 0) continue;
    const std::string piece = text.substr(from, at - from);  // a buffer of its own, as a reader's
    const bool ended_before = line.line_ended();
    const numbers_stream::LinePart part = line.next(piece);
    EXPECT_TRUE(!ended_before || (part.held.empty() && part.bytes.empty() && part.line_ended == false));
    EXPECT_TRUE(part.held.empty() || part.held == "\r");
    EXPECT_TRUE(part.bytes.empty() || (part.bytes.data() >= piece.data() &&
                                       part.bytes.data() + part.bytes.size() <= piece.data() + piece.size()));
    EXPECT_EQ(part.line_ended, !ended_before && piece.find('\n') != std::string::npos);
    joined.append(part.held).append(part.bytes);
    EXPECT_TRUE(line.next("").bytes.empty());  // an empty piece changes nothing
    from = at;
  }
  joined.append(line.end());
  return joined;
}

TEST(FirstLinePieces, EveryCutOfEveryShortTextGivesTheWholeTextsLine) {
  const std::vector<std::string> texts = tabparse::testing::texts_over("\r\na", 6);
  for (std::size_t i = 1; i < texts.size(); ++i) {  // the empty text has no line
    const std::string& text = texts[i];
    const std::string expected = line_read_whole(text);
    for (std::size_t cuts = 0; cuts < (std::size_t{1} << (text.size() - 1)); ++cuts)
      ASSERT_EQ(line_in_pieces(text, cuts), expected) << "text of " << text.size() << " bytes, cuts " << cuts;
  }
}

TEST(FirstLinePieces, AHeldCrIsTheLinesWhenNoLfFollows) {
  numbers_stream::FirstLinePieces line;
  EXPECT_EQ(line.next("1,5\r").bytes, "1,5");
  const numbers_stream::LinePart part = line.next("\r2");
  EXPECT_EQ(part.held, "\r");
  EXPECT_EQ(part.bytes, "\r2");
  EXPECT_EQ(line.end(), "");
}

}  // namespace
