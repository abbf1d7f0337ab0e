#include <redozuzo/foundation/Guid.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>

static_assert(sizeof(_GUID) == 16 && alignof(_GUID) == 1);

namespace vqsrv {
namespace {

constexpr std::size_t TextSize = 48;

} // namespace

char* GUIDtoStringA(const _GUID& guid, char* buffer, std::size_t size, bool braces)
{
    const std::uint8_t* const tail = guid.Data4;
    std::snprintf(buffer, size, "%s%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x%s", braces ? "{" : "", guid.Data1,
                  guid.Data2, guid.Data3, tail[0], tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7],
                  braces ? "}" : "");
    return buffer;
}

wchar_t* GUIDtoStringW(const _GUID& guid, wchar_t* buffer, std::size_t size, bool braces)
{
    // swprintf does not promise a terminator when it has to cut.
    if (size != 0) {
        char narrow[TextSize];
        GUIDtoStringA(guid, narrow, std::min(size, TextSize), braces);
        std::copy_n(narrow, std::strlen(narrow) + 1, buffer);
    }
    return buffer;
}

vqstl::CStrA GUIDtoCStrA(const _GUID& guid, bool braces)
{
    char buffer[TextSize];
    return vqstl::CStrA(std::string_view(GUIDtoStringA(guid, buffer, TextSize, braces)));
}

vqstl::CStrW GUIDtoCStrW(const _GUID& guid, bool braces)
{
    wchar_t buffer[TextSize];
    return vqstl::CStrW(std::wstring_view(GUIDtoStringW(guid, buffer, TextSize, braces)));
}

} // namespace vqsrv
