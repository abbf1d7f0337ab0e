// Parsing a peer's JSON.
#pragma once

#include <redozuzo/foundation/JSON.hpp>

namespace json {

/// Parses a zero-terminated text, in which comments and trailing commas are accepted; false when it is not JSON.
/// No text crashes it, however deep its nesting or absurd its numbers. Throws std::bad_alloc.
bool Parse(const char* text, vqsrv::JSDocument& document);

} // namespace json
