// Scrambled texts, the form in which user names and passwords are kept in memory and in the credentials file.
//
// Scrambling keeps a secret from a casual glance and makes a damaged text fail to decode. It is not encryption: the
// key is part of the text. Every function is safe from any thread; those that give a text throw std::bad_alloc when
// memory runs out, and the caller releases it with FreeCredentialDataBuffer.
#pragma once

#include <redozuzo/foundation/Api.h>

REDOZUZO_BEGIN_C

/// The scrambled form, a Base64 text that differs from call to call. Null for a null or empty text.
REDOZUZO_API char* EncodeCredentialData(const char* plain);

/// The plain text, or null when this is not an intact scrambled text.
REDOZUZO_API char* DecodeCredentialData(const char* scrambled);

/// Overwrites a heap text with 0xFF and frees it. Null is ignored.
REDOZUZO_API void FreeCredentialDataBuffer(char* text);

REDOZUZO_END_C
