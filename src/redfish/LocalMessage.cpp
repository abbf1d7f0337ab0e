#include "redfish/LocalMessage.h"

#include "foundation/Trace.h"
#include "redfish/HttpText.h"

#include <algorithm>

using vqstl::CStrA;

namespace redfish {
namespace {

bool Reject(const char* fault)
{
    VQ_LOG(Error, "redfish::LocalTransport::ParseHttpResponse: %s\n", fault);
    return false;
}

bool ParseStatusLine(std::string_view bytes, std::size_t& position, Response& response)
{
    if (ExtractStringFromResponse(bytes, position, http::Version11.size()) != http::Version11)
        return Reject("Doesn't begin with HTTP/1.1");
    response.status = http::ParseStatusCode(ExtractStringFromResponse(bytes, position, http::StatusCodeWidth));
    if (!http::IsValidStatus(response.status))
        return Reject("Invalid status code");
    response.reason = CStrA(ExtractLineFromResponse(bytes, position));
    return true;
}

bool ParseHeaders(std::string_view bytes, std::size_t& position, Response& response)
{
    for (std::string_view line; !(line = ExtractLineFromResponse(bytes, position)).empty();) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return Reject("Header line has no colon");
        response.headers.append(line.substr(0, colon), line.substr(colon + 1));
    }
    return !response.headers.empty() || Reject("No headers found");
}

} // namespace

CStrA CreateHttpRequest(const Request& request)
{
    CStrA text = http::RequestLine(request);
    text.reserve(text.size() + request.headers.GetHeaderLinesLength() + http::LineEnd.size() + request.body.size(),
                 true);
    request.headers.GetHeaderLines(text);
    text.append(http::LineEnd.data(), http::LineEnd.size()).append(request.body);
    return text;
}

void ParseHttpResponse(std::string_view bytes, Response& response)
{
    http::Clear(response);
    response.result = VQSRV_RC_InvalidDataFormat;

    std::size_t position = 0;
    if (ParseStatusLine(bytes, position, response) && ParseHeaders(bytes, position, response)) {
        response.body = CStrA(bytes.substr(position));
        response.result = VQSRV_RC_Success;
    }
}

std::string_view ExtractLineFromResponse(std::string_view bytes, std::size_t& position)
{
    const std::size_t end = bytes.find_first_of(http::LineEnd, position);
    const std::string_view line = ExtractStringFromResponse(bytes, position, end - position);
    if (end != std::string_view::npos)
        position += bytes.substr(end).starts_with(http::LineEnd) ? http::LineEnd.size() : 1;
    return line;
}

std::string_view ExtractStringFromResponse(std::string_view bytes, std::size_t& position, std::size_t count)
{
    const std::string_view taken = bytes.substr(std::min(position, bytes.size()), count);
    position += taken.size();
    return taken;
}

} // namespace redfish
