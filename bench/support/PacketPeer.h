#pragma once

#include "foundation/Owned.h"

#include <cstdint>
#include <functional>
#include <span>
#include <thread>

namespace bench {

/// A thread at the far end of a real packet socket, which the simulated driver uses for all nodes while this lives.
/// Both ends are pinned to one processor: a wake-up across processors costs more, and varies more, than what is
/// being measured.
class PacketPeer {
public:
    /// Turns the first `size` bytes of the buffer into the response, and gives the response's size.
    using Answer = std::function<std::size_t(std::span<std::uint8_t> buffer, std::size_t size)>;

    explicit PacketPeer(Answer answer);
    ~PacketPeer();

    /// The least that an exchange takes: write, poll and read. Gives the response's size, or 0.
    std::size_t BareExchange(std::span<const std::uint8_t> request, std::span<std::uint8_t> response) const;

private:
    owned::Descriptor m_near;
    owned::Descriptor m_far;
    std::thread m_thread;
};

} // namespace bench
