// Base64 with the standard alphabet of RFC 4648. Both functions are safe from any thread, throw std::bad_alloc when
// memory runs out, and give a block that the caller releases with ufree.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <stddef.h>

REDOZUZO_BEGIN_C

/// The prefix, which may be null, followed by the padded text of the data on one line. Null when there is no data.
REDOZUZO_API char* Base64Encode(const void* data, size_t length, const char* prefix);

/// The bytes of a text, without a terminator; their number goes to `decodedLength`. Line breaks (LF or CR LF) may
/// stand anywhere, blanks only at the end of a line. Characters that do not complete a group of four are dropped.
/// A text that is invalid or holds nothing but line breaks and blanks gives null and leaves `decodedLength` alone.
REDOZUZO_API unsigned char* Base64Decode(const char* text, size_t length, size_t* decodedLength);

REDOZUZO_END_C
