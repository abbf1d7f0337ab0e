// The client's transactions: from the parts of a request to the return code of its response.

#include <redozuzo/redfish/Client.hpp>

#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "foundation/Wire.h"
#include "redfish/HttpText.h"
#include "redfish/Location.h"
#include "redfish/Status.h"

#include <algorithm>
#include <string>

using vqstl::CStrA;

namespace redfish {
namespace {

bool DescribesItsBody(const Request& request)
{
    const vqsrv::HttpHeaders& headers = request.headers;
    return headers.find_next(headers.begin(), "Content-Type") != headers.end() ||
           headers.find_next(headers.begin(), "Content-Encoding") != headers.end();
}

/// Sized once, since growing would leave a copy of a password behind.
CStrA WithCarriageReturns(std::string_view body)
{
    CStrA converted(body.size() + static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')));
    for (const char c : body) {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return converted;
}

void SetBody(Request& request, std::string_view body)
{
    const bool convert = !DescribesItsBody(request) && text::Contains(body, "\n") && !text::Contains(body, "\r");
    request.body = convert ? WithCarriageReturns(body) : CStrA(body);
    request.headers.AddHeader("Content-Type", "application/json", false);
    request.headers.AddHeader("Content-Length", std::to_string(request.body.size()), true);
}

/// A transport that fails leaves nothing of an earlier response behind.
VQSRV_RC Exchange(Transport& transport, Request& request, Response& response)
{
    http::Clear(response);
    return transport.Transaction(&request, &response);
}

/// Only the path changes: the token must not go to whichever host the peer names.
bool Redirect(Request& request, const Response& response)
{
    if (response.status != http::PermanentRedirect)
        return false;
    const CStrA location = response.headers.GetHeader("Location");
    const auto path = http::PathOfAbsoluteLocation(location);
    if (!path)
        return false;
    request.path = CStrA(*path);
    VQ_LOG(Info, "redfish::Client::Transaction: Redirect to %s\n", request.path.c_str());
    return true;
}

VQSRV_RC TranslateStatus(std::int32_t status)
{
    if (http::IsSuccess(status))
        return VQSRV_RC_Success;
    return status == http::Unauthorized ? VQSRV_RC_AccessDenied : VQSRV_RC_HttpErrorStatus;
}

} // namespace

VQSRV_RC Client::Finish(VQSRV_RC result, Response* response)
{
    if (response != nullptr)
        response->result = result;
    return Finish(result);
}

VQSRV_RC Client::Transaction(const char* method, const char* uri, const vqsrv::HttpHeaders* requestHeaders,
                             const void* body, std::size_t length, Response* response)
{
    if (!pTransport)
        return Finish(VQSRV_RC_NotConnected, response);
    if (text::IsNullOrEmpty(method) || text::IsNullOrEmpty(uri) || (body == nullptr) != (length == 0))
        return Finish(VQSRV_RC_InvalidParameter, response);

    Request request;
    const secret::WipeAtExit wipe(request.body);
    request.method = method;
    request.path = uri;
    request.headers.MergeHeaders(headers);
    if (requestHeaders != nullptr)
        request.headers.MergeHeaders(*requestHeaders);
    if (body != nullptr)
        SetBody(request, wire::AsText(wire::AsBytes(body, length)));
    return Transaction(&request, response);
}

VQSRV_RC Client::Transaction(Request* request, Response* response)
{
    if (!pTransport)
        return Finish(VQSRV_RC_NotConnected, response);
    if (request == nullptr || response == nullptr)
        return Finish(VQSRV_RC_InvalidParameter, response);
    VQ_LOG(Detail, "redfish::Client::Transaction: %s %s\n", request->method.c_str(), request->path.c_str());

    pTransport->AddSessionToken(*request);
    request->headers.AddHeader("OData-Version", "4.0", true);

    VQSRV_RC rc = Exchange(*pTransport, *request, *response);
    if (rc == VQSRV_RC_Success && Redirect(*request, *response))
        rc = Exchange(*pTransport, *request, *response);
    return Finish(rc == VQSRV_RC_Success ? TranslateStatus(response->status) : rc, response);
}

VQSRV_RC Client::Post(const char* uri, const char* body, Response* response)
{
    return Transaction("POST", uri, nullptr, body, std::string_view(text::OrEmpty(body)).size(), response);
}

} // namespace redfish
