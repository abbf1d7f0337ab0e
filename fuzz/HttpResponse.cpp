// Plays a hostile Redfish service. The input is its response, which goes through the parsers of both transports and
// on to the JSON reader; its Location, and the input itself, are taken for URLs.

#include "redfish/LocalMessage.h"
#include "simulator/Listener.h"

#include <redozuzo/foundation/JSON.hpp>
#include <redozuzo/redfish/HTTP.hpp>

#include <cstdlib>
#include <string>

#include <sys/socket.h>

namespace {

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

/// Answers each request with its own body, and nothing around it.
void Reflect(const sim::Peer& peer)
{
    std::string request;
    while (peer.ReadRequest(request) && peer.Write(request.substr(request.find("\r\n\r\n") + 4)))
        ::shutdown(peer.Socket(), SHUT_WR);
}

redfish::Response OverTheNetwork(std::string_view answer)
{
    static const sim::Listener s_Server({.certificate = std::nullopt}, Reflect);

    vqsrv::URL url;
    url.scheme = "http";
    url.host = s_Server.Address().c_str();
    url.port = s_Server.Port();
    const vqsrv::HttpRequest request{"POST", "/", {}, vqstl::CStrA(answer)};

    vqsrv::HttpClient client;
    Check(client.Connect(&url) == VQSRV_RC_Success && client.SendRequest(&request) == VQSRV_RC_Success);
    redfish::Response response;
    response.result = client.ReceiveResponse(&response);
    return response;
}

redfish::Response OverTheChannel(std::string_view answer)
{
    redfish::Response response;
    redfish::ParseHttpResponse(answer, response);
    return response;
}

void UseAsUrl(const char* text)
{
    using vqsrv::URL;
    URL url;
    if (url.Parse(text))
        Check(url.port >= 0 && url.port <= UINT16_MAX);
    Check(!url.GetRequestPath().empty());
    url.Parse(url.ToString().c_str());
    vqsrv::IsNumericIPAddress(url.host.c_str());

    URL::Decode(text);
    Check(URL::Decode(URL::Encode(text).c_str()) == text);
}

void Use(const redfish::Response& response, std::string_view answer)
{
    Check(response.body.size() <= answer.size());
    Check(response.result != VQSRV_RC_Success || (response.status >= 100 && response.status <= 999));

    vqsrv::JSDocument document;
    response.GetJSON(document);
    UseAsUrl(response.headers.GetHeader("Location").c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    Use(OverTheNetwork(answer), answer);
    Use(OverTheChannel(answer), answer);
    UseAsUrl(std::string(answer).c_str());
    return 0;
}
