#pragma once

#include "simulator/Clock.h"
#include "simulator/Packet.h"

#include <climits>
#include <functional>
#include <list>
#include <optional>

namespace sim {

/// What travels back to the host for one request.
struct Transit {
    std::vector<Packet> packets;
    Duration delay{};
};

/// One scripted misbehaviour of the processor. It strikes the first request that it matches, unless After and Times
/// say otherwise:
///
///     processor.faults.On(0x011C).After(2).Times(3).Drop();
class Fault {
public:
    using Matcher = std::function<bool(const Packet& request)>;

    explicit Fault(Matcher matches) : m_matches(std::move(matches)) {}

    Fault& After(int requests);
    Fault& Times(int requests);
    Fault& Always() { return Times(INT_MAX); }

    // In place of carrying the request out.
    Fault& Answer(std::function<Packet(const Packet& request)> answer);
    Fault& Status(std::uint32_t word);
    Fault& Refuse(std::uint32_t reason);
    Fault& Reboot(Duration downtime);

    // On the processor's own response, before any encryption.
    Fault& Rewrite(std::function<void(Packet& response)> rewrite);
    Fault& Truncate(std::size_t size);

    // On the way back, after any encryption.
    Fault& InTransit(std::function<void(Transit&)> tamper);
    Fault& Drop();
    Fault& Delay(Duration delay);
    Fault& Corrupt(std::size_t offset);

private:
    friend class Faults;
    friend class Processor;

    Matcher m_matches;
    int m_skip = 0;
    int m_times = 1;
    std::function<Packet(const Packet&)> m_answer;
    std::optional<Duration> m_reboot;
    std::function<void(Packet&)> m_rewrite;
    std::function<void(Transit&)> m_tamper;
};

/// The script. Matchers see the request in the clear. Where several faults are due, the first one added strikes.
class Faults {
public:
    Fault& When(Fault::Matcher matches) { return m_faults.emplace_back(std::move(matches)); }
    Fault& On(std::uint16_t command, std::uint8_t service = 0);
    Fault& OnAny();
    void Clear() { m_faults.clear(); }

    /// Counts the request against the script; gives the fault that strikes it, or null.
    const Fault* Strike(const Packet& request);

private:
    std::list<Fault> m_faults;
};

} // namespace sim
