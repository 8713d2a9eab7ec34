#include "bench/large/http_heads.h"

#include <array>
#include <cstdint>
#include <random>
#include <string_view>

#include "bench/large/names.h"
#include "engine/combinators.h"
#include "engine/keywords.h"

namespace large {

using namespace tabparse;

const std::vector<std::string>& http_header_names() {
  static const std::vector<std::string> names = {
      "A-IM", "Accept", "Accept-CH", "Accept-Charset", "Accept-Datetime", "Accept-Encoding", "Accept-Language",
      "Accept-Patch", "Accept-Post", "Accept-Ranges", "Access-Control-Request-Headers",
      "Access-Control-Request-Method", "Age", "Allow", "ALPN", "Alt-Svc", "Alt-Used", "Authorization",
      "Cache-Control", "Cache-Status", "CDN-Cache-Control", "Connection", "Content-Disposition",
      "Content-Encoding", "Content-Language", "Content-Length", "Content-Location", "Content-MD5", "Content-Range",
      "Content-Type", "Cookie", "Date", "Device-Memory", "DNT", "Downlink", "Early-Data", "ECT", "ETag", "Expect",
      "Expires", "Forwarded", "From", "Host", "HTTP2-Settings", "If-Match", "If-Modified-Since", "If-None-Match",
      "If-Range", "If-Schedule-Tag-Match", "If-Unmodified-Since", "Keep-Alive", "Last-Event-ID", "Last-Modified",
      "Link", "Max-Forwards", "Origin", "Pragma", "Prefer", "Priority", "Proxy-Authorization", "Purpose", "Range",
      "Referer", "RTT", "Save-Data", "Sec-CH-UA", "Sec-CH-UA-Arch", "Sec-CH-UA-Mobile", "Sec-CH-UA-Model",
      "Sec-CH-UA-Platform", "Sec-CH-UA-Platform-Version", "Sec-Fetch-Dest", "Sec-Fetch-Mode", "Sec-Fetch-Site",
      "Sec-Fetch-User", "Sec-GPC", "Sec-Purpose", "Sec-WebSocket-Extensions", "Sec-WebSocket-Key",
      "Sec-WebSocket-Protocol", "Sec-WebSocket-Version", "Service-Worker", "TE", "Traceparent", "Tracestate",
      "Trailer", "Transfer-Encoding", "Upgrade", "Upgrade-Insecure-Requests", "User-Agent", "Via",
      "Viewport-Width", "Want-Digest", "Warning", "X-Correlation-ID", "X-CSRF-Token", "X-Forwarded-For",
      "X-Forwarded-Host", "X-Forwarded-Proto", "X-Real-IP", "X-Request-ID", "X-Requested-With",
  };
  return names;
}

namespace {

constexpr std::array<std::string_view, 9> kMethods = {"GET",     "HEAD",    "POST",  "PUT",   "DELETE",
                                                      "CONNECT", "OPTIONS", "TRACE", "PATCH"};

}  // namespace

Automaton http_heads(Counts& counts) {
  const Handler token(Count{&counts}, "token");
  const CharHandler target_byte(Hash{&counts}, "target");
  std::vector<Keyword> methods;
  for (std::size_t i = 0; i < kMethods.size(); ++i)
    methods.emplace_back(std::string(kMethods[i]), Handler(Mark{&counts, 101 + i}, std::string(kMethods[i])));
  std::vector<Handler> on_name;
  for (std::size_t i = 0; i < http_header_names().size(); ++i)
    on_name.emplace_back(Mark{&counts, i + 1}, http_header_names()[i]);

  // A field name is a token: letters, digits and !#$%&'*+-.^_`|~.
  const std::vector<std::pair<int, int>> tchar = {{'!', '!'}, {'#', '\''}, {'*', '+'}, {'-', '.'}, {'0', '9'},
                                            {'A', 'Z'}, {'^', '`'},  {'a', 'z'}, {'|', '|'}, {'~', '~'}};
  const Automaton name = names(http_header_names(), on_name, token, NameBytes{tchar, tchar}, {});
  const Automaton crlf = seq(chr('\r'), chr('\n'));
  const Automaton blank = alt(chr(' '), chr('\t'));
  const Automaton request_line = seq({keywords(methods), chr(' '), many1(range_with('!', '~', target_byte)),
                                      literal(" HTTP/1."), range('0', '1'), crlf});
  // A value runs to the end of its line: visible bytes, blanks and bytes past ASCII.
  const Automaton value = then_do(many(alt({range('!', '~'), blank, range(0x80, 0xff)})), token);
  const Automaton field = seq({name, chr(':'), many(blank), value, crlf});
  return seq(many(then_do(seq({request_line, many(field), crlf}), token)), end_of_input());
}

std::string http_text(std::size_t bytes) {
  // Heads of requests as clients send them; {path} is a drawn path.
  static constexpr std::array<std::string_view, 5> kHeads = {
      // a browser's page
      "GET {path} HTTP/1.1\r\n"
      "Host: www.example.org\r\n"
      "User-Agent: Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0\r\n"
      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
      "Accept-Language: en-US,en;q=0.5\r\n"
      "Accept-Encoding: gzip, deflate, br, zstd\r\n"
      "Connection: keep-alive\r\n"
      "Cookie: session=7f3a9c2e41d84b0f; theme=dark\r\n"
      "Upgrade-Insecure-Requests: 1\r\n"
      "Sec-Fetch-Dest: document\r\n"
      "Sec-Fetch-Mode: navigate\r\n"
      "Sec-Fetch-Site: same-origin\r\n"
      "Sec-Fetch-User: ?1\r\n"
      "Priority: u=0, i\r\n"
      "\r\n",
      // a script's call to an API
      "POST {path} HTTP/1.1\r\n"
      "Host: api.example.org\r\n"
      "Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2lnbmF0dXJl\r\n"
      "Content-Type: application/json\r\n"
      "Content-Length: 0\r\n"
      "Accept: application/json\r\n"
      "X-Request-ID: 5b1e6f0c-2d7a-4c39-9e8b-0a1f2c3d4e5f\r\n"
      "\r\n",
      // a browser's fetch of an image, through a proxy
      "GET {path} HTTP/1.1\r\n"
      "Host: static.example.org\r\n"
      "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/126.0.0.0 Safari/537.36\r\n"
      "Accept: image/avif,image/webp,image/apng,image/*,*/*;q=0.8\r\n"
      "Referer: https://www.example.org/\r\n"
      "Accept-Encoding: gzip, deflate, br\r\n"
      "Sec-CH-UA: \"Chromium\";v=\"126\", \"Not.A/Brand\";v=\"24\"\r\n"
      "Sec-CH-UA-Mobile: ?0\r\n"
      "Sec-CH-UA-Platform: \"Windows\"\r\n"
      "If-None-Match: \"33a64df551425fcc55e4d42a148795d9f25f89d4\"\r\n"
      "If-Modified-Since: Wed, 21 Oct 2026 07:28:00 GMT\r\n"
      "X-Forwarded-For: 203.0.113.195, 70.41.3.18\r\n"
      "X-Forwarded-Proto: https\r\n"
      "Via: 1.1 proxy.example.net\r\n"
      "\r\n",
      // a command-line client
      "HEAD {path} HTTP/1.0\r\n"
      "Host: example.org\r\n"
      "User-Agent: curl/8.5.0\r\n"
      "Accept: */*\r\n"
      "\r\n",
      // a cross-origin check, with a header of the application's own
      "OPTIONS {path} HTTP/1.1\r\n"
      "Host: api.example.org\r\n"
      "Origin: https://app.example.org\r\n"
      "Access-Control-Request-Method: DELETE\r\n"
      "Access-Control-Request-Headers: authorization, x-tenant\r\n"
      "X-Tenant: north-7\r\n"
      "Cache-Control: no-cache\r\n"
      "\r\n",
  };
  static constexpr std::array<std::string_view, 6> kParts = {"api", "v2", "users", "orders", "static", "img"};
  std::minstd_rand draw(2718);
  std::string out;
  while (out.size() < bytes) {
    std::string path;
    for (int depth = 1 + static_cast<int>(draw() % 3); depth > 0; --depth) path += '/' + std::string(kParts[draw() % kParts.size()]);
    path += '/' + std::to_string(draw() % 100000);
    if (draw() % 3 == 0) path += "?page=" + std::to_string(draw() % 50);
    const std::string_view head = kHeads[draw() % kHeads.size()];
    const std::size_t at = head.find("{path}");
    out.append(head.substr(0, at)).append(path).append(head.substr(at + 6));
  }
  return out;
}

}  // namespace large
