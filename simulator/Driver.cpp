/*
 * Stands in for the system calls on the device nodes. Open gives a node its descriptor, Write
 * hands a packet to the processor at once and queues the responses with their time of arrival, and
 * Poll and Read take them from that queue by the virtual clock. Queued errors and switches make
 * single calls fail. With a real socket set, reads, writes and polls go straight to it.
 */
#include "simulator/Driver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace sim {
namespace {

constexpr int FirstDescriptor = 1000;
constexpr std::chrono::seconds EmptyReadWithoutPoll{2};

/// The node's number, or -1 for a path that is not the driver's.
int NodeOf(const char* path)
{
    int node = -1;
    char rest = 0;
    // The extra %c catches trailing characters: a path ending in "d0ccb3" converts one item and
    // gives 3, while "d0ccb3x" converts two and gives -1.
    return std::sscanf(path, "/vmfs/devices/char/vmkdriver/vqzarn-d0ccb%d%c", &node, &rest) == 1 ? node : -1;
}

int Fail(int error)
{
    errno = error;
    return -1;
}

int NextError(std::deque<int>& errors)
{
    if (errors.empty())
        return 0;
    const int error = errors.front();
    errors.pop_front();
    return error;
}

} // namespace

void Driver::Interrupt()
{
    // The function is cleared before it runs, so a call that it makes to the driver does not run
    // it again. Callers do this before they take the lock, which is not recursive.
    if (interruption)
        std::exchange(interruption, nullptr)();
}

bool Driver::Exists(const char* path)
{
    Interrupt();
    const std::lock_guard lock(m_lock);
    return nodes.contains(NodeOf(path));
}

int Driver::Open(const char* path)
{
    const std::lock_guard lock(m_lock);
    const int node = NodeOf(path);
    // Noted before the checks, so failed attempts count too, with -1 for a foreign path.
    openAttempts.push_back(node);
    if (!nodes.contains(node))
        return Fail(ENOENT);
    if (accessDenied)
        return Fail(EACCES);
    // Each node has one fixed descriptor, so its presence in the map means that the node is
    // already held.
    if (heldElsewhere.contains(node) || m_open.contains(FirstDescriptor + node))
        return Fail(EBUSY);

    OpenNode& opened = m_open[FirstDescriptor + node];
    opened.connection.node = node;
    for (Packet& packet : stale)
        opened.arrivals.push_back({m_clock.Now(), std::move(packet)});
    stale.clear();
    return FirstDescriptor + node;
}

void Driver::Close(int device)
{
    Interrupt();
    const std::lock_guard lock(m_lock);
    m_open.erase(device);
}

ssize_t Driver::Write(int device, std::span<const std::uint8_t> packet)
{
    if (socket >= 0)
        return ::write(socket, packet.data(), packet.size());

    const std::lock_guard lock(m_lock);
    OpenNode& node = m_open.at(device);
    ++writes;
    // A failed or short write ends before the processor sees the packet, so no response follows.
    if (const int error = NextError(writeErrors); error != 0)
        return Fail(error);
    if (shortWrites > 0) {
        --shortWrites;
        return std::ssize(packet) - 1;
    }

    Transit transit = m_processor.Receive(node.connection, Packet{Bytes(packet.begin(), packet.end())});
    for (Packet& response : transit.packets)
        node.arrivals.push_back({m_clock.Now() + transit.delay, std::move(response)});
    return std::ssize(packet);
}

ssize_t Driver::Read(int device, std::span<std::uint8_t> buffer)
{
    if (socket >= 0)
        return ::read(socket, buffer.data(), buffer.size());

    const std::lock_guard lock(m_lock);
    auto& arrivals = m_open.at(device).arrivals;
    ++reads;
    if (const int error = NextError(readErrors); error != 0)
        return Fail(error);
    // Only the front is looked at, so a delayed packet also holds back those queued behind it.
    if (arrivals.empty() || arrivals.front().at > m_clock.Now()) {
        if (!hasPoll)
            m_clock.Advance(EmptyReadWithoutPoll);
        return Fail(EAGAIN);
    }

    // One read uses up one packet, and what does not fit into the buffer is lost.
    const Bytes packet = arrivals.front().packet.Slice(0, buffer.size());
    arrivals.pop_front();
    std::copy(packet.begin(), packet.end(), buffer.begin());
    return std::ssize(packet);
}

int Driver::Poll(int device, Duration wait)
{
    if (socket >= 0) {
        pollfd request{socket, POLLIN, 0};
        return ::poll(&request, 1, static_cast<int>(wait / std::chrono::milliseconds(1)));
    }

    const std::lock_guard lock(m_lock);
    const auto& arrivals = m_open.at(device).arrivals;
    if (!hasPoll)
        return 1;
    // An empty queue counts as never due, so the whole wait passes. With a packet due in 300 µs, a
    // wait of 100 passes 100 and returns 0, while a wait of 500 passes only 300 and returns 1.
    const Duration due = arrivals.empty() ? Duration::max() : std::max(arrivals.front().at - m_clock.Now(), Duration());
    m_clock.Advance(std::min(due, wait));
    return due <= wait ? 1 : 0;
}

} // namespace sim
