#pragma once

#include "simulator/Packet.h"

#include <map>
#include <string>

namespace sim {

/// The processor's component files. It hands out one at a time, until its end is read or the transfer is ended.
class Repository {
public:
    static constexpr std::uint16_t Command = 0x0129;

    enum Status : std::uint32_t { Ok, BadParameter, NotFound, Busy };

    Packet Handle(const Packet& request);

    bool IsTransferring() const { return !m_transfer.empty(); }

    std::map<std::string, Bytes> files;

    /// How many of the next reads find the file not yet ready, and are answered without data.
    int notReady = 0;

private:
    std::string m_transfer;
};

} // namespace sim
