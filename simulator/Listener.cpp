/*
 * Accepts TCP connections on one thread and serves each on another, which does the TLS handshake
 * if there is a certificate, runs the caller's conversation and closes the socket. The sockets in
 * use are kept in m_open under m_lock, and m_closed signals each departure, so DropConnections()
 * can wait until none is left. Threads are stopped by shutting down their sockets, which wakes
 * blocked calls. Peer hides from the conversation whether TLS is in use.
 */
#include "simulator/Listener.h"

#include <openssl/ssl.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {
namespace {

std::shared_ptr<SSL_CTX> TlsContext(const Endpoint& endpoint)
{
    if (!endpoint.certificate)
        return nullptr;

    auto context = Own(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    Require(SSL_CTX_use_certificate(context.get(), endpoint.certificate->Get()) == 1 &&
                SSL_CTX_use_PrivateKey(context.get(), endpoint.certificate->GetKey().Get()) == 1,
            "using the server's certificate");
    // These join the chain of the context's current certificate, so the server's own has to be set
    // before them.
    for (const Certificate& intermediate : endpoint.intermediates)
        Require(SSL_CTX_add1_chain_cert(context.get(), intermediate.Get()) == 1, "adding an intermediate");

    // Whether a client's certificate is worth anything is for the service to say.
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, [](int, X509_STORE_CTX*) { return 1; });

    // A server that asks for certificates resumes sessions only under a name.
    const unsigned char name[] = "simulator";
    SSL_CTX_set_session_id_context(context.get(), name, sizeof name);
    return context;
}

int Listen(const std::string& address)
{
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    // Only numeric addresses pass, so no name is looked up. Port 0 lets the system pick a free
    // one, which PortOf() reads back.
    Require(::getaddrinfo(address.c_str(), "0", &hints, &found) == 0, "reading the server's address");
    const auto place = Own(found, ::freeaddrinfo);

    const int socket = ::socket(place->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(socket, place->ai_addr, place->ai_addrlen) != 0 || ::listen(socket, SOMAXCONN) != 0) {
        // Saved at once, because close() may overwrite errno.
        const int error = errno;
        ::close(socket);
        throw std::system_error(error, std::generic_category(), "listening on " + address);
    }

    // Accepted sockets inherit this.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return socket;
}

std::uint16_t PortOf(int socket)
{
    // The port has the same place in an IPv4 address.
    sockaddr_in6 address{};
    socklen_t size = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin6_port);
}

/// For the calling thread and those that it starts.
void BlockSignals()
{
    sigset_t all;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

bool IsWholeRequest(const std::string& text)
{
    constexpr std::string_view HeadEnd = "\r\n\r\n";
    constexpr std::string_view LengthName = "\r\nContent-Length:";

    const std::size_t headSize = text.find(HeadEnd);
    if (headSize == std::string::npos)
        return false;
    const std::size_t at = std::string_view(text).substr(0, headSize).find(LengthName);
    // No length means no body. For "POST / HTTP/1.1", "Content-Length: 5" and "hello", the head
    // has 34 characters, so the request is whole at 34 + 4 + 5 = 43.
    const std::size_t bodySize = at == std::string::npos ? 0 : std::strtoul(&text[at + LengthName.size()], nullptr, 10);
    return text.size() >= headSize + HeadEnd.size() + bodySize;
}

bool HasEnded(const std::future<void>& thread)
{
    return thread.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

std::size_t Peer::Read(char* buffer, std::size_t size) const
{
    // An error gives -1, which becomes 0, so callers see it as the end of the connection.
    if (m_tls == nullptr)
        return static_cast<std::size_t>(std::max<ssize_t>(::read(m_socket, buffer, size), 0));
    std::size_t count = 0;
    return SSL_read_ex(m_tls, buffer, size, &count) == 1 ? count : 0;
}

bool Peer::ReadRequest(std::string& request) const
{
    request.clear();
    std::array<char, 16 * 1024> piece;
    while (!IsWholeRequest(request)) {
        const std::size_t count = Read(piece.data(), piece.size());
        if (count == 0)
            return false;
        request.append(piece.data(), count);
    }
    return true;
}

bool Peer::Write(std::string_view bytes) const
{
    if (m_tls == nullptr)
        return ::write(m_socket, bytes.data(), bytes.size()) == std::ssize(bytes);
    std::size_t count = 0;
    return SSL_write_ex(m_tls, bytes.data(), bytes.size(), &count) == 1;
}

Bytes ClientCertificate(const SSL* tls)
{
    const X509* const certificate = SSL_get0_peer_certificate(tls);
    if (certificate == nullptr)
        return {};
    Bytes der(static_cast<std::size_t>(i2d_X509(certificate, nullptr)));
    // i2d_X509() moves the pointer that it is given past the output, so it gets a copy and not the
    // vector's own.
    unsigned char* next = der.data();
    i2d_X509(certificate, &next);
    return der;
}

// m_acceptor is the last member, so its thread starts when all that it uses has been built.
Listener::Listener(const Endpoint& endpoint, Conversation conversation)
    : m_address(endpoint.address), m_conversation(std::move(conversation)), m_tls(TlsContext(endpoint)),
      m_socket(Listen(m_address)), m_port(PortOf(m_socket)), m_acceptor([this] { AcceptUntilStopped(); })
{
}

Listener::~Listener()
{
    ::shutdown(m_socket, SHUT_RDWR);
    // Shutting down the socket made accept4() fail with EINVAL, which ends the acceptor. Only
    // after the join can no connection be added and m_threads be touched from here.
    m_acceptor.join();
    ::close(m_socket);
    DropConnections();
    // Destroying a future from std::async waits for its thread, which may still be leaving Close()
    // and using the lock.
    m_threads.clear();
}

void Listener::DropConnections()
{
    std::unique_lock lock(m_lock);
    for (const int socket : m_open)
        ::shutdown(socket, SHUT_RDWR);
    // Waiting releases the lock that Close() needs. A conversation must not call this, since its
    // own socket would keep m_open from emptying.
    m_closed.wait(lock, [this] { return m_open.empty(); });
}

void Listener::AcceptUntilStopped()
{
    // Threads inherit the mask, so this comes before the first one is started. Writing to a closed
    // connection then just fails, with no SIGPIPE delivered.
    BlockSignals();
    for (;;) {
        const int socket = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0 && errno == EINVAL)
            return;
        if (socket < 0)
            continue;

        // Only ended threads are removed, as destroying the future of a running one would block
        // accepting.
        m_threads.remove_if(HasEnded);
        const std::lock_guard lock(m_lock);
        m_open.insert(socket);
        // The socket is already in m_open, so Close() finds it there. With noexcept, an exception
        // from a conversation ends the process instead of vanishing in a future that nobody reads.
        m_threads.push_back(std::async(std::launch::async, [this, socket]() noexcept {
            Talk(socket);
            Close(socket);
        }));
    }
}

void Listener::Talk(int socket)
{
    const auto tls = m_tls ? Own(SSL_new(m_tls.get()), SSL_free) : nullptr;
    if (tls && (SSL_set_fd(tls.get(), socket) != 1 || SSL_accept(tls.get()) != 1))
        return;
    ++m_conversations;
    m_conversation(Peer(socket, tls.get()));
}

void Listener::Close(int socket)
{
    // Closing and erasing are one step under the lock. Otherwise the system could reuse the number
    // for a new connection, whose entry would then be erased.
    const std::lock_guard lock(m_lock);
    ::close(socket);
    m_open.erase(socket);
    m_closed.notify_all();
}

} // namespace sim
