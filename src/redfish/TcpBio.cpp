#include "redfish/TcpBio.h"

#include "foundation/Owned.h"

#include <openssl/err.h>

#include <cerrno>
#include <new>
#include <string_view>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace tcp {
namespace {

struct Connection {
    std::string host;
    std::string port;
    owned::Descriptor socket{};
    bool ended = false;
};

Connection& ConnectionOf(BIO* bio)
{
    return *static_cast<Connection*>(BIO_get_data(bio));
}

/// Makes a system call until no signal interrupts it, and queues the reason when it fails.
template <class Call>
auto Uninterrupted(const char* name, Call call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    if (const int error = errno; result < 0)
        ERR_raise_data(ERR_LIB_SYS, error, "calling %s()", name);
    return result;
}

owned::Descriptor ConnectTo(const addrinfo& address)
{
    owned::Descriptor socket(
        Uninterrupted("socket", [&] { return ::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0); }));

    // A repeated connect goes on waiting for the attempt that was interrupted.
    const auto connect = [&] {
        return ::connect(socket.Get(), address.ai_addr, address.ai_addrlen) == 0 || errno == EISCONN ? 0 : -1;
    };
    if (!socket || Uninterrupted("connect", connect) < 0)
        return owned::Descriptor();

    // Otherwise the end of a long request waits for the peer's delayed acknowledgement of its beginning.
    const int on = 1;
    ::setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return socket;
}

bool Connect(Connection& connection)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* first = nullptr;
    if (const int error = ::getaddrinfo(connection.host.c_str(), connection.port.c_str(), &hints, &first); error != 0) {
        ERR_raise_data(ERR_LIB_BIO, ERR_R_SYS_LIB, "%s", ::gai_strerror(error));
        return false;
    }
    const owned::Ptr<addrinfo, ::freeaddrinfo> addresses(first);

    ERR_set_mark();
    for (const addrinfo* address = first; address != nullptr; address = address->ai_next) {
        connection.socket = ConnectTo(*address);
        if (connection.socket) {
            ERR_pop_to_mark();
            return true;
        }
    }
    ERR_clear_last_mark();
    return false;
}

int Read(BIO* bio, char* buffer, int size)
{
    Connection& connection = ConnectionOf(bio);
    const ssize_t count = Uninterrupted(
        "recv", [&] { return ::recv(connection.socket.Get(), buffer, static_cast<std::size_t>(size), 0); });
    connection.ended = count == 0;
    return static_cast<int>(count);
}

int Write(BIO* bio, const char* bytes, int size)
{
    const int socket = ConnectionOf(bio).socket.Get();
    for (std::string_view rest(bytes, static_cast<std::size_t>(size)); !rest.empty();) {
        const ssize_t count =
            Uninterrupted("send", [&] { return ::send(socket, rest.data(), rest.size(), MSG_NOSIGNAL); });
        if (count < 0)
            return -1;
        rest.remove_prefix(static_cast<std::size_t>(count));
    }
    return size;
}

long Control(BIO* bio, int command, long /*number*/, void* /*pointer*/)
{
    switch (command) {
    case BIO_C_DO_STATE_MACHINE:
        return Connect(ConnectionOf(bio)) ? 1 : 0;
    case BIO_CTRL_EOF:
        return ConnectionOf(bio).ended ? 1 : 0;
    case BIO_CTRL_FLUSH:
        return 1;
    default:
        return 0;
    }
}

int Destroy(BIO* bio)
{
    delete static_cast<Connection*>(BIO_get_data(bio));
    return 1;
}

/// Never freed, because a static client of the host program may still close its connection at exit.
const BIO_METHOD* Method()
{
    static const BIO_METHOD* const s_Method = [] {
        BIO_METHOD* const method = BIO_meth_new(BIO_TYPE_SOURCE_SINK, "TCP connection");
        if (method == nullptr)
            throw std::bad_alloc();
        BIO_meth_set_read(method, Read);
        BIO_meth_set_write(method, Write);
        BIO_meth_set_ctrl(method, Control);
        BIO_meth_set_destroy(method, Destroy);
        return method;
    }();
    return s_Method;
}

} // namespace

openssl::Bio NewConnectBio(std::string host, std::uint16_t port)
{
    openssl::Bio bio(BIO_new(Method()));
    if (bio) {
        BIO_set_data(bio.get(), new Connection{std::move(host), std::to_string(port)});
        BIO_set_init(bio.get(), 1);
    }
    return bio;
}

} // namespace tcp
