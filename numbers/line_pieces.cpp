#include "numbers/line_pieces.h"

#include <cstring>

namespace numbers_stream {

namespace {
constexpr std::string_view kCr = "\r";
}

LinePart FirstLinePieces::next(std::string_view piece) {
  if (ended_ || piece.empty()) return {};
  LinePart part;
  const void* lf = std::memchr(piece.data(), '\n', piece.size());
  std::string_view bytes = piece;
  if (lf != nullptr) {
    bytes = piece.substr(0, static_cast<std::size_t>(static_cast<const char*>(lf) - piece.data()));
    part.line_ended = ended_ = true;
    if (bytes.empty()) {
      holding_cr_ = false;  // the held CR stood directly before this LF: dropped
    } else if (bytes.back() == '\r') {
      bytes.remove_suffix(1);
    }
  } else if (bytes.back() == '\r') {
    bytes.remove_suffix(1);
    if (holding_cr_) part.held = kCr;  // the CR held before is followed by a byte that is no LF
    holding_cr_ = true;
    part.bytes = bytes;
    return part;
  }
  if (holding_cr_) part.held = kCr;
  holding_cr_ = false;
  part.bytes = bytes;
  return part;
}

std::string_view FirstLinePieces::end() {
  ended_ = true;
  if (!holding_cr_) return {};
  holding_cr_ = false;
  return kCr;
}

}  // namespace numbers_stream
