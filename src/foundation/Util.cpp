#include <redozuzo/foundation/Util.h>

#include "foundation/Text.h"

#include <redozuzo/foundation/HeapUtil.h>

#include <cctype>
#include <cstring>
#include <cwctype>
#include <type_traits>

namespace {

template <class Char, class Convert>
Char* ConvertInPlace(Char* text, Convert convert)
{
    for (Char* at = text; *at != 0; ++at)
        *at = static_cast<Char>(convert(static_cast<std::make_unsigned_t<Char>>(*at)));
    return text;
}

} // namespace

char* strupr(char* text)
{
    return ConvertInPlace(text, ::toupper);
}

char* strlwr(char* text)
{
    return ConvertInPlace(text, ::tolower);
}

wchar_t* wcsupr(wchar_t* text)
{
    return ConvertInPlace(text, ::towupper);
}

wchar_t* wcslwr(wchar_t* text)
{
    return ConvertInPlace(text, ::towlower);
}

void SecureZeroMemory(void* block, size_t length)
{
    if (length != 0)
        ::explicit_bzero(block, length);
}

char* ustrdup(const char* text)
{
    const char* source = text::OrEmpty(text);
    const size_t size = std::strlen(source) + 1;
    return static_cast<char*>(std::memcpy(umalloc(size), source, size));
}

char* ASCIItoTSTR(const char* text)
{
    return ustrdup(text);
}

char* UTF8toTSTR(const char* text)
{
    return ustrdup(text);
}
