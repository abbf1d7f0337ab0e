#pragma once

#include "simulator/Listener.h"

#include <memory>
#include <string>

namespace sim {

/// The Redfish service of the machine's processor over TLS on loopback, for as long as the object lives. HTTP is read
/// and written by cpp-httplib, so a handler sees the headers sorted by name.
///
///     HttpsServer server;
///     HttpsServer other({.address = "::1", .certificate = authority.Issue({.altNames = "DNS:localhost"})});
class HttpsServer {
public:
    explicit HttpsServer(const Endpoint& endpoint = {});
    ~HttpsServer();

    const std::string& Address() const { return m_listener.Address(); }
    std::uint16_t Port() const { return m_listener.Port(); }

    /// "https://127.0.0.1:<port>". The library parses no URL with an IPv6 address.
    std::string Url() const;

    /// Makes the machine look for its Redfish service here when nothing else leads to one.
    void BecomeDefaultService() const;

    /// How many TLS handshakes have succeeded; a connection that merely probes the port does not count.
    int ConnectionCount() const { return m_listener.ConnectionCount(); }

    /// Closes the open connections without a word, as a server does with idle ones.
    void DropConnections() { m_listener.DropConnections(); }

    /// Whether responses invite the client to keep its connection, or tell it to close.
    std::atomic<bool> keepAlive = true;

private:
    class Http;

    std::unique_ptr<Http> m_http;
    Listener m_listener;
};

} // namespace sim
