// The request heads read by http-parser, its callbacks counting as the grammar's
// handlers do. A request that does not keep its connection open (HTTP/1.0 with no
// keep-alive) is the last that a parser reads, as on a server, where the next
// comes on a new connection: the parser is paused there and made anew for the
// rest of the text.

#include <http_parser.h>

#include <cstdint>

#include "bench/large/peers/header_names.h"
#include "bench/large/peers/large_peers.h"

namespace large_peers {

namespace {

struct Reading {
  large::Counts* counts;
  bool in_head = false;     // between a head's first byte and its empty line
  bool in_target = false;   // the target's first piece has been read
};

Reading& reading(http_parser* parser) { return *static_cast<Reading*>(parser->data); }

void mark(large::Counts& counts, std::uint64_t mark) {
  ++counts.tokens;
  ++counts.marked;
  counts.hash = counts.hash * 31 + mark;
}

// The method's mark, 0 for one the grammar does not read.
std::uint64_t method_mark(unsigned method) {
  switch (method) {
    case HTTP_GET: return kFirstMethodMark + 0;
    case HTTP_HEAD: return kFirstMethodMark + 1;
    case HTTP_POST: return kFirstMethodMark + 2;
    case HTTP_PUT: return kFirstMethodMark + 3;
    case HTTP_DELETE: return kFirstMethodMark + 4;
    case HTTP_CONNECT: return kFirstMethodMark + 5;
    case HTTP_OPTIONS: return kFirstMethodMark + 6;
    case HTTP_TRACE: return kFirstMethodMark + 7;
    case HTTP_PATCH: return kFirstMethodMark + 8;
    default: return 0;
  }
}

int on_message_begin(http_parser* parser) {
  Reading& r = reading(parser);
  r.in_head = true;
  r.in_target = false;
  return 0;
}

// The target may come in pieces; the method is known at the first.
int on_url(http_parser* parser, const char* at, std::size_t length) {
  Reading& r = reading(parser);
  if (!r.in_target) {
    const std::uint64_t m = method_mark(parser->method);
    if (m == 0) return 1;
    mark(*r.counts, m);
    r.in_target = true;
  }
  for (std::size_t i = 0; i < length; ++i)
    r.counts->hash = r.counts->hash * 31 + static_cast<unsigned char>(at[i]);
  return 0;
}

// Each name and value comes whole: the text is handed over in one piece.
int on_header_field(http_parser* parser, const char* at, std::size_t length) {
  Reading& r = reading(parser);
  if (const std::uint64_t standard = standard_header({at, length}))
    mark(*r.counts, standard);
  else
    ++r.counts->tokens;
  return 0;
}

int on_header_value(http_parser* parser, const char*, std::size_t) {
  ++reading(parser).counts->tokens;
  return 0;
}

int on_message_complete(http_parser* parser) {
  Reading& r = reading(parser);
  ++r.counts->tokens;
  r.in_head = false;
  if (!http_should_keep_alive(parser)) http_parser_pause(parser, 1);
  return 0;
}

http_parser_settings make_settings() {
  http_parser_settings settings;
  http_parser_settings_init(&settings);
  settings.on_message_begin = on_message_begin;
  settings.on_url = on_url;
  settings.on_header_field = on_header_field;
  settings.on_header_value = on_header_value;
  settings.on_message_complete = on_message_complete;
  return settings;
}

const http_parser_settings kSettings = make_settings();

}  // namespace

bool http_parser_heads(std::string_view text, large::Counts& counts) {
  Reading r{&counts};
  http_parser parser;
  std::size_t at = 0;
  while (at != text.size()) {
    http_parser_init(&parser, HTTP_REQUEST);
    parser.data = &r;
    at += http_parser_execute(&parser, &kSettings, text.data() + at, text.size() - at);
    const auto error = static_cast<http_errno>(parser.http_errno);
    if (error == HPE_PAUSED) continue;
    if (error != HPE_OK || at != text.size()) return false;
  }
  return !r.in_head;
}

}  // namespace large_peers
