// The values that the HTTP and Redfish clients pass around. An object is used by one thread at a time. Whatever
// allocates throws std::bad_alloc when memory runs out.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/foundation/vqstl/algorithm.hpp>
#include <redozuzo/foundation/vqstl/string.hpp>
#include <redozuzo/foundation/vqstl/vector.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vqsrv {

class JSDocument;

/// Name and value pairs in their order on the wire. Names compare without regard to case, and may repeat.
///
/// The list copies the texts it is given, which may be its own. Values carry passwords and tokens, so it wipes each
/// one that it lets go of.
class REDOZUZO_API HttpHeaders {
public:
    using value_type = vqstl::pair<vqstl::CStrA, vqstl::CStrA>;
    using const_iterator = const value_type*;

    HttpHeaders() noexcept = default;
    HttpHeaders(const HttpHeaders&) = default;
    HttpHeaders(HttpHeaders&&) noexcept = default;
    HttpHeaders& operator=(HttpHeaders other) noexcept;
    ~HttpHeaders() { clear(); }

    std::size_t size() const noexcept { return m_entries.size(); }
    bool empty() const noexcept { return m_entries.empty(); }
    const_iterator begin() const noexcept { return m_entries.begin(); }
    const_iterator end() const noexcept { return m_entries.end(); }
    const value_type& operator[](std::size_t index) const noexcept { return m_entries[index]; }
    void clear() noexcept;

    /// The value of the first entry with this name; empty when there is none.
    vqstl::CStrA GetHeader(std::string_view name) const;

    /// The first entry with this name at or after the position, or end().
    const_iterator find_next(const_iterator position, std::string_view name) const noexcept;

    /// Adds an entry at the end, without the leading white space of name and value.
    void append(std::string_view name, std::string_view value);

    /// Appends a header that is missing. With `replace`, one that is present gets the new value in its place, except
    /// that Cookie, Set-Cookie, Connection, Server-Timing and Via are appended once more. Leading blanks of the value
    /// are dropped.
    void AddHeader(std::string_view name, std::string_view value, bool replace);

    /// AddHeader, replacing, for each of the other list's entries.
    void MergeHeaders(const HttpHeaders& other);

    /// How many characters GetHeaderLines appends.
    std::size_t GetHeaderLinesLength() const noexcept;

    /// Appends "name: value\r\n" for each entry. The text grows once, before any value is in it.
    void GetHeaderLines(vqstl::CStrA& text) const;

private:
    vqstl::vector<value_type> m_entries;
};

struct HttpRequest {
    vqstl::CStrA method; ///< sent in upper case
    vqstl::CStrA path;   ///< with its query, if any
    HttpHeaders headers;
    vqstl::CStrA body; ///< any bytes, zeros too
};

struct REDOZUZO_API HttpResponse {
    std::int32_t status = 0; ///< 0 until a status line was read
    vqstl::CStrA reason;
    HttpHeaders headers;
    vqstl::CStrA body; ///< any bytes, zeros too

    /// The Content-Type without its parameters.
    vqstl::CStrA GetMimeType() const;
};

} // namespace vqsrv

namespace redfish {

struct Request : vqsrv::HttpRequest {};

struct REDOZUZO_API Response : vqsrv::HttpResponse {
    VQSRV_RC result = VQSRV_RC_Success; ///< of the transaction that filled the response

    /// Whether the media type is application/json.
    bool IsJSON() const;

    /// Parses the body, up to its first zero byte; comments, trailing commas and any depth of nesting are accepted.
    /// False when it is malformed or just null, and, without touching the document, when the response is not JSON.
    bool GetJSON(vqsrv::JSDocument& document) const;
};

} // namespace redfish
