#include "support/PacketPeer.h"

#include "simulator/Machine.h"

#include <array>
#include <system_error>

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>

namespace bench {
namespace {

/// Threads started afterwards inherit the choice.
void StayOnThisProcessor()
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    CPU_SET(static_cast<std::size_t>(::sched_getcpu()), &processors);
    ::sched_setaffinity(0, sizeof processors, &processors);
}

void Serve(int socket, const PacketPeer::Answer& answer)
{
    std::array<std::uint8_t, 4096> buffer{};
    for (ssize_t size; (size = ::read(socket, buffer.data(), buffer.size())) > 0;) {
        if (::write(socket, buffer.data(), answer(buffer, static_cast<std::size_t>(size))) < 0)
            return;
    }
}

} // namespace

PacketPeer::PacketPeer(Answer answer)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    m_near = owned::Descriptor(ends[0]);
    m_far = owned::Descriptor(ends[1]);
    sim::TheMachine().driver.socket = m_near.Get();
    StayOnThisProcessor();
    m_thread = std::thread(Serve, m_far.Get(), std::move(answer));
}

PacketPeer::~PacketPeer()
{
    sim::TheMachine().driver.socket = -1;
    m_near.Close();
    m_thread.join();
}

std::size_t PacketPeer::BareExchange(std::span<const std::uint8_t> request, std::span<std::uint8_t> response) const
{
    pollfd readable{m_near.Get(), POLLIN, 0};
    if (::write(m_near.Get(), request.data(), request.size()) != std::ssize(request) || ::poll(&readable, 1, 6000) != 1)
        return 0;
    return static_cast<std::size_t>(std::max<ssize_t>(::read(m_near.Get(), response.data(), response.size()), 0));
}

} // namespace bench
