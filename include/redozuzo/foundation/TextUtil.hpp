// Turning bytes into text. Both functions are safe from any thread and throw std::bad_alloc when memory runs out.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/vqstl/string.hpp>
#include <redozuzo/foundation/vqstl/vector.hpp>

#include <cstdint>

namespace vqsrv {

/// One line for every 16 bytes, laid out like those of _DebugPrintHexDump, with offsets that count from
/// `startOffset`. `offsetFormat` is a printf format for one unsigned long long, "%04llX: " when null; what it prints
/// is cut to 31 characters.
REDOZUZO_API vqstl::vector<vqstl::CStrA> HexDump(const void* data, int length, std::uint64_t startOffset = 0,
                                                 const char* offsetFormat = nullptr);

/// The code points of a UTF-8 text, whatever the locale. Each byte that is not part of a valid sequence becomes
/// U+FFFD; null counts as empty.
REDOZUZO_API vqstl::CStrW UTF8toCStrW(const char* text);

} // namespace vqsrv
