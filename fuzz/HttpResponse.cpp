// Plays a hostile Redfish service. The input is its response, which goes through the parsers of both transports and
// on to the JSON reader; its Location, and the input itself, are taken for URLs.

#include "Require.h"
#include "foundation/Owned.h"
#include "redfish/LocalMessage.h"

#include <redozuzo/foundation/JSON.hpp>
#include <redozuzo/redfish/HTTP.hpp>

#include <string>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

/// A loopback port that is served from the fuzzer's own thread: the kernel completes connections and holds bytes.
class Server {
public:
    Server()
    {
        m_address.sin_family = AF_INET;
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        auto* const address = reinterpret_cast<sockaddr*>(&m_address);
        socklen_t size = sizeof m_address;
        Require(::bind(m_socket.Get(), address, size) == 0 && ::listen(m_socket.Get(), 1) == 0 &&
                ::getsockname(m_socket.Get(), address, &size) == 0);
    }

    vqsrv::URL Url() const { return {"http", "", "", "127.0.0.1", ntohs(m_address.sin_port), "", "", ""}; }

    /// Sends the answer and the end of the stream. The result must stay open until the client has read
    /// them, because closing it with the request unread resets the connection.
    owned::Descriptor Answer(std::string_view answer) const
    {
        owned::Descriptor connection(::accept(m_socket.Get(), nullptr, nullptr));
        Require(::send(connection.Get(), answer.data(), answer.size(), MSG_DONTWAIT) >= 0);
        ::shutdown(connection.Get(), SHUT_WR);
        return connection;
    }

private:
    owned::Descriptor m_socket{::socket(AF_INET, SOCK_STREAM, 0)};
    sockaddr_in m_address{};
};

redfish::Response OverTheNetwork(std::string_view answer)
{
    static const Server s_Server;
    const vqsrv::URL url = s_Server.Url();
    const vqsrv::HttpRequest request{"GET", "/", {}, {}};

    vqsrv::HttpClient client;
    Require(client.Connect(&url) == VQSRV_RC_Success && client.SendRequest(&request) == VQSRV_RC_Success);
    const owned::Descriptor connection = s_Server.Answer(answer);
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
        Require(url.port >= 0 && url.port <= UINT16_MAX);
    Require(!url.GetRequestPath().empty());
    url.Parse(url.ToString().c_str());
    vqsrv::IsNumericIPAddress(url.host.c_str());

    URL::Decode(text);
    Require(URL::Decode(URL::Encode(text).c_str()) == text);
}

void Use(const redfish::Response& response, std::string_view answer)
{
    Require(response.body.size() <= answer.size());
    Require(response.result != VQSRV_RC_Success || (response.status >= 100 && response.status <= 999));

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
