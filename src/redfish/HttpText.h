// What HTTP text has in common, whether it travels over the network or through the blob store.
//
// HttpHeaders wipes its own values. Whoever writes them or a body into a text reserves its whole length first, so
// that growing leaves no copy behind, and puts it under a secret::WipeAtExit.
#pragma once

#include <redozuzo/Settings.h>
#include <redozuzo/redfish/HttpMessage.hpp>

#include <cstdint>
#include <string_view>

namespace http {

inline constexpr std::int32_t PlainPort = 80;
inline constexpr std::int32_t SecurePort = 443;

inline constexpr std::string_view LineEnd = "\r\n";

inline constexpr std::string_view TokenHeader = "X-Auth-Token";

// The values of the headers that every request carries.
inline constexpr std::string_view AnyMediaType = "*/*";
inline constexpr std::string_view IdentityEncoding = "identity";
inline constexpr std::string_view KeepAlive = "Keep-Alive";
inline constexpr std::string_view UserAgent = "redozuzo/" REDOZUZO_VERSION ".0 (VMware)";

/// Whether the request's method and path, sent with these headers, stay in their places: none holds CR, LF or a zero,
/// and neither method nor path a blank. Locations and tokens come from the peer, and could otherwise add a header or
/// a whole request. A refusal is logged, without the text.
bool IsSafeToSend(const vqsrv::HttpRequest& request, const vqsrv::HttpHeaders& headers);

/// "METHOD path HTTP/1.1" with its line end.
vqstl::CStrA RequestLine(const vqsrv::HttpRequest& request);

// A status line is three fields: "HTTP/1.1 ", "200 " and the reason.
inline constexpr std::string_view Version11 = "HTTP/1.1 ";
inline constexpr std::size_t StatusCodeWidth = 4;

/// The number that the status field begins with, or 0.
std::int32_t ParseStatusCode(std::string_view field);

constexpr bool IsValidStatus(std::int32_t status)
{
    return status >= 100 && status <= 999;
}

/// Empties the response, wiping its body.
void Clear(vqsrv::HttpResponse& response) noexcept;

} // namespace http
