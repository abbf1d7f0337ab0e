// URLs, percent-encoding and the tests for numeric hosts. Nothing here keeps state outside its object, and whatever
// makes a text throws std::bad_alloc when memory runs out. A null text counts as empty.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstdint>

namespace vqsrv {

/// The components of "scheme://user:password@host:port/path?query#fragment", each as it was written.
struct REDOZUZO_API URL {
    vqstl::CStrA scheme;
    vqstl::CStrA user;
    vqstl::CStrA password;
    vqstl::CStrA host;
    std::int32_t port = 0; ///< 0 when the text names none
    vqstl::CStrA path;
    vqstl::CStrA query;    ///< with its "?"
    vqstl::CStrA fragment; ///< with its "#"

    /// Replaces every field. False when the text begins with a colon or its port is no number from 1 to 65535; the
    /// fields then hold what came before the fault, and `port` a number that is too large (at most INT32_MAX).
    ///
    /// The host ends at its first colon, brackets or not. To reach an IPv6 address, put it into `host` yourself.
    bool Parse(const char* text);

    /// The target of an HTTP request line: the path, or "/" without one, and the query.
    vqstl::CStrA GetRequestPath() const;

    /// The text form, password included. It is empty when there is no host, path or fragment.
    vqstl::CStrA ToString() const;

    /// Whether Encode would change the text.
    static bool NeedsEncoding(const char* text);

    /// Writes blanks, bytes below them or from 0x80 up, and each of !*'();:@&=+$,/?%#[] as "%XX".
    static vqstl::CStrA Encode(const char* text);

    /// Undoes Encode. A "%" that two hexadecimal digits do not follow stays as it is.
    static vqstl::CStrA Decode(const char* text);
};

/// These tell an address from a name by its characters alone; they do not say that it is a valid one.
REDOZUZO_API bool IsNumericIPv4Address(const char* host);
REDOZUZO_API bool IsNumericIPv6Address(const char* host);
REDOZUZO_API bool IsNumericIPAddress(const char* host);

} // namespace vqsrv
