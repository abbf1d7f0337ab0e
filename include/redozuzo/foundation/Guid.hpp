// GUIDs and their lower-case text, 8-4-4-4-12 digits with or without braces. Safe from any thread.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstddef>
#include <cstdint>

/// The numbers are in host order. A GUID may lie at any address, so it can be used where a table or a package has it.
struct [[gnu::packed, gnu::may_alias]] _GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

namespace vqsrv {

/// Write the text into a buffer of `size` characters, cut to leave room for its terminator; give the buffer.
REDOZUZO_API char* GUIDtoStringA(const _GUID& guid, char* buffer, std::size_t size, bool braces);
REDOZUZO_API wchar_t* GUIDtoStringW(const _GUID& guid, wchar_t* buffer, std::size_t size, bool braces);

REDOZUZO_API vqstl::CStrA GUIDtoCStrA(const _GUID& guid, bool braces = false);
REDOZUZO_API vqstl::CStrW GUIDtoCStrW(const _GUID& guid, bool braces = false);

} // namespace vqsrv
