#pragma once

#include "simulator/Pki.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sim {

/// The server's end of one connection.
class Peer {
public:
    Peer(int socket, SSL* tls) : m_socket(socket), m_tls(tls) {}

    /// Waits for some bytes and gives their number; 0 once the connection has ended.
    std::size_t Read(char* buffer, std::size_t size) const;

    /// Reads the text of one HTTP request, by its Content-Length; false when the connection ends first.
    bool ReadRequest(std::string& request) const;

    /// Sends all of the bytes at once; false when the connection has ended.
    bool Write(std::string_view bytes) const;

    int Socket() const { return m_socket; }

    /// Null on a plain connection.
    const SSL* Tls() const { return m_tls; }

private:
    int m_socket;
    SSL* m_tls;
};

/// The certificate that the client of a TLS connection presented, as DER; empty when there was none.
Bytes ClientCertificate(const SSL* tls);

/// Where a server listens, and as whom.
struct Endpoint {
    std::string address = "127.0.0.1"; ///< or "::1"

    /// Without one, the server speaks plain TCP.
    std::optional<Certificate> certificate = Certificate::SelfSigned();
    std::vector<Certificate> intermediates{};
};

/// Accepts connections on a free port, and talks to each on a thread of its own. Over TLS it asks for a client
/// certificate and accepts any, or none. Its threads raise no SIGPIPE, and its destructor waits for no time-out.
class Listener {
public:
    /// The connection is closed when this returns, which it must do once reading or writing fails.
    using Conversation = std::function<void(const Peer&)>;

    Listener(const Endpoint& endpoint, Conversation conversation);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    const std::string& Address() const { return m_address; }
    std::uint16_t Port() const { return m_port; }

    /// How many conversations have begun. A connection that fails its TLS handshake has none.
    int ConnectionCount() const { return m_conversations; }

    /// Ends the connections that are open, and returns when they are closed.
    void DropConnections();

private:
    void AcceptUntilStopped();
    void Talk(int socket);
    void Close(int socket);

    std::string m_address;
    Conversation m_conversation;
    std::shared_ptr<SSL_CTX> m_tls;
    int m_socket;
    std::uint16_t m_port;
    std::atomic<int> m_conversations = 0;

    std::mutex m_lock;
    std::condition_variable m_closed;
    std::set<int> m_open;
    std::list<std::future<void>> m_threads; ///< touched by the acceptor alone, while it runs
    std::thread m_acceptor;
};

} // namespace sim
