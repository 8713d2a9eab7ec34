#pragma once
// The first line of a text that arrives in pieces, cut as the benchmark program
// reads its line (numbers/read_line.h): the bytes before the first LF, less one CR
// directly before that LF; the whole text when it holds no LF. A CR at the end of
// a piece may be that CR, which only the next byte tells, so it is held back until
// then. Holds nothing but that one CR: the line may be as long as it likes.

#include <string_view>

namespace numbers_stream {

// The bytes of one piece that belong to the line, in order.
struct LinePart {
  std::string_view held;   // a CR held back from the piece before, now known to be in the line; or empty
  std::string_view bytes;  // this piece's bytes of the line, less a CR held back
  bool line_ended = false; // an LF in this piece ended the line: later pieces hold none of it
};

class FirstLinePieces {
 public:
  // The part of `piece`, which follows every piece given before, that belongs to
  // the line. Once the line has ended, nothing does. The views point into `piece`
  // or at static storage.
  LinePart next(std::string_view piece);
  // At the end of the text: a CR held back, which is then the line's last byte; or
  // empty.
  std::string_view end();

  bool line_ended() const noexcept { return ended_; }

 private:
  bool holding_cr_ = false;
  bool ended_ = false;
};

}  // namespace numbers_stream
