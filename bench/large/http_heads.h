#pragma once
// The heads shape of large_grammars.h: HTTP/1.1 request heads, as a server reads
// them with the engine, and a stream of requests for it to read.

#include <cstddef>
#include <string>
#include <vector>

#include "bench/large/counts.h"
#include "engine/automaton.h"

namespace large {

// Request heads up to the end of the text, each a request line, header fields and
// an empty line, lines ended by CR LF. The method calls Mark with its place among
// the methods (from 101); the target calls Hash on each byte; a field's name calls
// Mark with its place among the standard names (from 1) or Count for another name,
// and its value Count where it ends; the head calls Count at its empty line.
// Names are told apart as written (the standard ones in their usual case). A head
// cut short by the end of the text ends it without its Count, as a repetition's
// operand does (README, "Choice and repetition give nothing back").
tabparse::Automaton http_heads(Counts& counts);

// The header names that http_heads tells apart.
const std::vector<std::string>& http_header_names();

// About `bytes` of request heads that http_heads reads whole: requests as browsers,
// scripts and proxies send them, drawn at random.
std::string http_text(std::size_t bytes);

}  // namespace large
