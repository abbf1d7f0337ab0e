/*
 * Runs cpp-httplib's request handling on connections that a Listener has accepted. For each one
 * the listener's thread calls Converse(), which wraps the Peer in a Stream and lets httplib read
 * request after request. AnswerIfBodiless() sees a request first and a catch-all route takes the
 * others; both end in Answer(), which asks the processor's Redfish service. Connections have
 * threads of their own but share one Http object and one machine.
 */
#include "simulator/HttpsServer.h"

#include "simulator/Machine.h"

#include <httplib.h>

#include <csignal>

namespace sim {
namespace {

/// A connection as cpp-httplib wants it. Its own sockets would make every test wait for their time-outs.
class Stream : public httplib::Stream {
public:
    explicit Stream(const Peer& peer) : m_peer(peer) {}

    // Always ready, so httplib goes straight to read(), which blocks until bytes arrive or the
    // connection ends.
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* buffer, size_t size) override { return static_cast<ssize_t>(m_peer.Read(buffer, size)); }

    ssize_t write(const char* bytes, size_t size) override
    {
        // Peer::Write() sends everything or fails, so there is no partial count to report.
        return m_peer.Write({bytes, size}) ? static_cast<ssize_t>(size) : -1;
    }

    void get_remote_ip_and_port(std::string& /*ip*/, int& /*port*/) const override {}
    void get_local_ip_and_port(std::string& /*ip*/, int& /*port*/) const override {}
    socket_t socket() const override { return m_peer.Socket(); }

private:
    const Peer& m_peer;
};

HttpCall ToCall(const httplib::Request& request)
{
    HttpCall call{request.method, request.target, {}, request.body, ClientCertificate(request.ssl)};
    for (const auto& [name, value] : request.headers) {
        // httplib puts the connection's addresses among the headers under these prefixes; the
        // client never sent them.
        const bool addedByHttplib = name.starts_with("REMOTE_") || name.starts_with("LOCAL_");
        if (!addedByHttplib)
            call.headers.emplace_back(name, value);
    }
    return call;
}

void Answer(const httplib::Request& request, httplib::Response& response)
{
    HttpReply reply = TheMachine().processor.redfish.Serve(ToCall(request));
    response.status = reply.status;
    response.headers.insert(reply.headers.begin(), reply.headers.end());
    response.body = std::move(reply.body);
}

/// cpp-httplib would take the body of a POST without a length to last until the connection ends.
httplib::Server::HandlerResponse AnswerIfBodiless(const httplib::Request& request, httplib::Response& response)
{
    if (request.has_header("Content-Length") || request.has_header("Transfer-Encoding"))
        return httplib::Server::HandlerResponse::Unhandled;
    Answer(request, response);
    return httplib::Server::HandlerResponse::Handled;
}

} // namespace

class HttpsServer::Http : public httplib::Server {
public:
    /// Making a httplib::Server sets SIGPIPE to be ignored, which would hide one that the library raises.
    static std::unique_ptr<Http> MakeKeepingSigpipe(const std::atomic<bool>& keepAlive)
    {
        struct sigaction before {};
        ::sigaction(SIGPIPE, nullptr, &before);
        // The constructor changes the signal's handling for the whole process, so the old setting
        // is saved before it and put back after it.
        auto http = std::make_unique<Http>(keepAlive);
        ::sigaction(SIGPIPE, &before, nullptr);
        return http;
    }

    explicit Http(const std::atomic<bool>& keepAlive)
    {
        Get(".*", Answer).Post(".*", Answer).Put(".*", Answer).Patch(".*", Answer).Delete(".*", Answer);
        set_pre_routing_handler(AnswerIfBodiless);

        // cpp-httplib takes keep-alive for granted; the processor says so.
        set_post_routing_handler([&keepAlive](const httplib::Request&, httplib::Response& response) {
            // A Connection header set by the service wins. The flag is held by reference and read
            // for each response, so changing it affects connections that are already open.
            if (!response.has_header("Connection"))
                response.set_header("Connection", keepAlive ? "Keep-Alive" : "close");
        });
    }

    void Converse(const Peer& peer)
    {
        Stream stream(peer);
        const auto addTls = [&peer](httplib::Request& request) { request.ssl = peer.Tls(); };
        bool last = false;
        // Ends when a request cannot be read or answered, or when httplib reports through last
        // that the connection is to close. Returning lets the listener close the socket.
        while (process_request(stream, false, last, addTls) && !last) {
        }
    }
};

// The listener's thread may call Converse() as soon as it starts, so m_http has to exist first.
// Members are destroyed in reverse, which stops the listener before m_http goes.
HttpsServer::HttpsServer(const Endpoint& endpoint)
    : m_http(Http::MakeKeepingSigpipe(keepAlive)),
      m_listener(endpoint, [this](const Peer& peer) { m_http->Converse(peer); })
{
}

// Defined here because unique_ptr can delete Http only where the class is complete.
HttpsServer::~HttpsServer() = default;

std::string HttpsServer::Url() const
{
    return "https://" + Address() + ":" + std::to_string(Port());
}

void HttpsServer::BecomeDefaultService() const
{
    TheMachine().defaultService = {Address(), Port()};
}

} // namespace sim
