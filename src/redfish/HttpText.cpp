#include "redfish/HttpText.h"

#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace http {
namespace {

bool StaysOnItsLine(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

bool IsOneWord(std::string_view word)
{
    return StaysOnItsLine(word) && !text::Contains(word, " ");
}

bool IsOneLine(const vqsrv::HttpHeaders::value_type& header)
{
    return StaysOnItsLine(header.first) && StaysOnItsLine(header.second);
}

} // namespace

bool IsSafeToSend(const vqsrv::HttpRequest& request, const vqsrv::HttpHeaders& headers)
{
    if (IsOneWord(request.method) && IsOneWord(request.path) && std::all_of(headers.begin(), headers.end(), IsOneLine))
        return true;
    VQ_LOG(Error, "HTTP: Invalid character in the request's method, path or headers\n");
    return false;
}

vqstl::CStrA RequestLine(const vqsrv::HttpRequest& request)
{
    constexpr const char* Version = " HTTP/1.1\r\n";
    vqstl::CStrA line;
    for (const char c : request.method)
        line += text::ToUpper(c);
    line.append(" ").append(request.path).append(Version);
    return line;
}

std::int32_t ParseStatusCode(std::string_view field)
{
    std::array<char, StatusCodeWidth + 1> terminated{};
    field.copy(terminated.data(), StatusCodeWidth);
    return std::atoi(terminated.data());
}

void Clear(vqsrv::HttpResponse& response) noexcept
{
    response.status = 0;
    response.reason.clear();
    response.headers.clear();
    secret::Wipe(response.body);
}

} // namespace http
