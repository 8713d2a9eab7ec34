#pragma once
// The texts that the examples' benchmarks read: made from a fixed sequence of
// numbers, so that every run, and every program that times the examples, reads the
// same bytes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace examples_bench {

inline constexpr std::size_t kTextSize = 1 << 20;

// Numbers of a fixed sequence, so that every run reads the same text.
struct Sequence {
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  unsigned next(unsigned bound) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<unsigned>((state >> 33) % bound);
  }
};

inline std::string records_text() {
  Sequence numbers;
  std::string text;
  for (unsigned id = 0; text.size() < kTextSize; ++id) {
    text += "id=" + std::to_string(id) + ";temp=" + (numbers.next(2) != 0 ? "-" : "") +
            std::to_string(numbers.next(100)) + "." + std::to_string(numbers.next(100)) + ";name=pump_" +
            std::to_string(numbers.next(1000)) + ";\n";
  }
  return text;
}

inline std::string csv_text() {
  Sequence numbers;
  std::string text;
  while (text.size() < kTextSize) {
    text += std::to_string(numbers.next(100000)) + "," + (numbers.next(2) != 0 ? "-" : "") +
            std::to_string(numbers.next(1000)) + "." + std::to_string(numbers.next(100)) + ",\"unit " +
            std::to_string(numbers.next(50)) + (numbers.next(4) == 0 ? ", \"\"spare\"\"\"" : "\"") + "," +
            std::to_string(numbers.next(10)) + "\r\n";
  }
  return text;
}

inline const std::string& http_text() {
  static const std::string text =
      "POST /api/v2/orders?customer=4711&expand=items HTTP/1.1\r\n"
      "Host: shop.example.com\r\n"
      "User-Agent: Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0\r\n"
      "Accept: application/json, text/plain;q=0.9, */*;q=0.8\r\n"
      "Accept-Language: en-GB,en;q=0.7\r\n"
      "Accept-Encoding: gzip, deflate, br\r\n"
      "Content-Type: application/json\r\n"
      "Content-Length: 48\r\n"
      "Origin: https://shop.example.com\r\n"
      "Connection: keep-alive\r\n"
      "Referer: https://shop.example.com/basket\r\n"
      "Cookie: session=0f3c9a7e51b24d8e; theme=dark\r\n"
      "Cache-Control: no-cache\r\n"
      "\r\n"
      "{\"items\":[{\"sku\":\"A-100\",\"quantity\":2}]}";
  return text;
}

}  // namespace examples_bench
