#include "vnic/Connectivity.h"

#include "foundation/Owned.h"
#include "foundation/Trace.h"
#include "platform/Host.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <sys/socket.h>

namespace Zarn::VNIC {
namespace {

constexpr std::chrono::seconds ConnectWait{10};

struct SocketAddress {
    union {
        sockaddr any;
        sockaddr_in v4;
        sockaddr_in6 v6{};
    };
    socklen_t length = 0;
};

bool Fail(const char* message, const char* detail = "")
{
    VQ_LOG(Error, "VNIC::VerifyConnectivity(), ErrorMessage: %s%s\n", message, detail);
    return false;
}

bool FailWithErrno()
{
    return Fail("Failed, ", std::strerror(errno));
}

bool ParseAddress(const ServiceDetails& service, SocketAddress& address)
{
    const in_port_t port = htons(static_cast<std::uint16_t>(service.port));
    switch (service.ipFormat) {
    case IPFormat::IPv4:
        address.v4 = {AF_INET, port, {}, {}};
        address.length = sizeof address.v4;
        return ::inet_pton(AF_INET, service.address.c_str(), &address.v4.sin_addr) == 1 || Fail("Invalid IP");
    case IPFormat::IPv6:
        address.v6 = {AF_INET6, port, 0, {}, 0};
        address.length = sizeof address.v6;
        return ::inet_pton(AF_INET6, service.address.c_str(), &address.v6.sin6_addr) == 1 || Fail("Invalid IP");
    default:
        return Fail("Unknown IP Format");
    }
}

bool AwaitConnection(int socket)
{
    VQ_LOG(Info, "VNIC::VerifyConnectivity(), InProgress, time(%d)s\n", static_cast<int>(ConnectWait.count()));
    const int ready = host::PollConnect(socket, ConnectWait);
    if (ready == 0)
        return Fail("Timeout");

    // A refusal ends the wait as well; only the pending error tells the two apart.
    int error = 0;
    socklen_t size = sizeof error;
    if (ready < 0 || ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return FailWithErrno();
    if (error != 0) {
        VQ_LOG(Error, "VNIC::VerifyConnectivity(), Socket Error Detected. Code: %d, Message: %s\n", error,
               std::strerror(error));
    }
    return error == 0;
}

bool Connect(const SocketAddress& address)
{
    const owned::Descriptor socket(::socket(address.any.sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return Fail("INVALID_SOCKET");
    if (::connect(socket.Get(), &address.any, address.length) == 0)
        return true;
    return errno == EINPROGRESS ? AwaitConnection(socket.Get()) : FailWithErrno();
}

} // namespace

bool VerifyConnectivity(const ServiceDetails& service) noexcept
{
    VQ_LOG(Info, "VNIC::VerifyConnectivity() Start\n");
    VQ_LOG(Info, "VNIC::VerifyConnectivity() %s:%u\n", service.address.c_str(), service.port);
    if (SocketAddress address; !ParseAddress(service, address) || !Connect(address))
        return false;
    VQ_LOG(Info, "VNIC::VerifyConnectivity(), InfoMessage: Success\n");
    return true;
}

} // namespace Zarn::VNIC
