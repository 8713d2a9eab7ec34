#pragma once
// The request heads' standard header names (large::http_header_names()) found as
// the grammar finds them: the whole name as written, case and all. Both heads
// peers look names up here, so that they differ only in how they read the lines.

#include <cstdint>
#include <string_view>

namespace large_peers {

// The place of `name` among large::http_header_names(), from 1; 0 when it is none.
std::uint64_t standard_header(std::string_view name);

// The methods of the request line in the grammar's order, each marked with its
// place from 101.
inline constexpr std::string_view kMethods[] = {"GET",     "HEAD",    "POST",  "PUT",  "DELETE",
                                                "CONNECT", "OPTIONS", "TRACE", "PATCH"};
inline constexpr std::uint64_t kFirstMethodMark = 101;

}  // namespace large_peers
