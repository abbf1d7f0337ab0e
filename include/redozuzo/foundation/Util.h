// Small functions on C texts and memory. None keeps state, so all are safe from any thread.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <stddef.h>

REDOZUZO_BEGIN_C

/// Convert a zero-terminated text in place, by the current locale, and give it back.
REDOZUZO_API char* strupr(char* text);
REDOZUZO_API char* strlwr(char* text);
REDOZUZO_API wchar_t* wcsupr(wchar_t* text);
REDOZUZO_API wchar_t* wcslwr(wchar_t* text);

/// Zeroes memory in a way that the optimiser cannot remove.
REDOZUZO_API void SecureZeroMemory(void* block, size_t length);

/// A heap copy of the text, to be released with ufree; null gives an empty text. The three are one function, since
/// the library's own text type is narrow. They throw std::bad_alloc.
REDOZUZO_API char* ustrdup(const char* text);
REDOZUZO_API char* ASCIItoTSTR(const char* text);
REDOZUZO_API char* UTF8toTSTR(const char* text);

REDOZUZO_END_C
