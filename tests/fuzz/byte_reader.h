#pragma once
// Reads a fuzzer's input as a stream of small decisions. Once the bytes run out
// every read gives zero, so any input, however short, decodes to something.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tabparse::fuzz {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return position_ == size_; }

  std::uint8_t byte() { return empty() ? std::uint8_t{0} : data_[position_++]; }

  // A number in 0..count-1 (count 1..256), from one byte.
  int below(int count) { return byte() % count; }

  // Up to n of the remaining bytes, as text.
  std::string_view text(std::size_t n) {
    const std::size_t length = n < size_ - position_ ? n : size_ - position_;
    const std::string_view taken(reinterpret_cast<const char*>(data_ + position_), length);
    position_ += length;
    return taken;
  }

  std::string_view rest() { return text(size_ - position_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace tabparse::fuzz
