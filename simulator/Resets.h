#pragma once

#include "simulator/Clock.h"
#include "simulator/Packet.h"

#include <redozuzo/Settings.h>

#include <functional>

namespace sim {

/// The resets of the processor itself, and the way in which it resets the host.
class Resets {
public:
    static constexpr std::uint16_t Command = 0x0017;
    static constexpr std::uint16_t HostCommand = 0x0098;

    enum Status : std::uint32_t { Ok, Unknown };

    explicit Resets(std::function<void(Duration downtime)> reboot) : m_reboot(std::move(reboot)) {}

    Packet Handle(const Packet& request);
    Packet HandleHost(const Packet& request);

    /// An orderly reboot: the request that asked for it is still answered.
    void Reboot() const { m_reboot(downtime); }

    Duration downtime = std::chrono::seconds(40); ///< how long a reboot leaves the processor silent
    std::vector<std::string> performed;           ///< the words that were recognised, in order
    std::uint32_t hostMode = REDOZUZO_HOST_RESET_NONE;

private:
    std::function<void(Duration)> m_reboot;
};

} // namespace sim
