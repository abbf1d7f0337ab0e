#pragma once

#include "simulator/Packet.h"

#include <set>

namespace sim {

/// The processor's partitions, which it presents to the host as USB media on request.
class VirtualMedia {
public:
    static constexpr std::uint8_t Service = 18;
    static constexpr std::uint16_t Command = 1;

    enum Status : std::uint32_t { Ok, BadParameter, NotMounted };
    enum Partition { Flat = 1, Blackbox = 6, Tolmer = 7, Vid = 9, Brevant = 11 };

    Packet Handle(const Packet& request);

    std::set<int> mounted;

private:
    Status CarryOut(const Packet& request);
    Status SwitchPartition(const Packet& request);
};

} // namespace sim
