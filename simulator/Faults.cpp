/*
 * Builds faults for chosen requests and decides which one strikes. On and OnAny add a fault with
 * its condition, and the chained setters say when it strikes and what it does to the answer, the
 * response or the packets on their way. Strike then picks at most one fault for a request and
 * keeps the counts.
 */
#include "simulator/Faults.h"

namespace sim {

Fault& Fault::After(int requests)
{
    m_skip = requests;
    return *this;
}

Fault& Fault::Times(int requests)
{
    m_times = requests;
    return *this;
}

Fault& Fault::Answer(std::function<Packet(const Packet&)> answer)
{
    m_answer = std::move(answer);
    return *this;
}

Fault& Fault::Status(std::uint32_t word)
{
    // Status and Refuse both set the answer, so the last such call on a fault wins.
    return Answer([word](const Packet& request) { return request.Reply(12, word); });
}

Fault& Fault::Refuse(std::uint32_t reason)
{
    return Answer([reason](const Packet& request) { return request.Refusal(reason); });
}

Fault& Fault::Reboot(Duration downtime)
{
    m_reboot = downtime;
    return *this;
}

Fault& Fault::Rewrite(std::function<void(Packet&)> rewrite)
{
    m_rewrite = std::move(rewrite);
    return *this;
}

Fault& Fault::Truncate(std::size_t size)
{
    return Rewrite([size](Packet& response) { response.Resize(size); });
}

Fault& Fault::InTransit(std::function<void(Transit&)> tamper)
{
    m_tamper = std::move(tamper);
    return *this;
}

Fault& Fault::Drop()
{
    return InTransit([](Transit& transit) { transit.packets.clear(); });
}

Fault& Fault::Delay(Duration delay)
{
    return InTransit([delay](Transit& transit) { transit.delay = delay; });
}

Fault& Fault::Corrupt(std::size_t offset)
{
    // This flips a single bit, so 0x01 becomes 0x41. It throws when there is no packet or the
    // offset lies past its end.
    return InTransit([offset](Transit& transit) { transit.packets.at(0).bytes.at(offset) ^= 0x40; });
}

Fault& Faults::On(std::uint16_t command, std::uint8_t service)
{
    return When([=](const Packet& request) { return request.Command() == command && request.Service() == service; });
}

Fault& Faults::OnAny()
{
    return When([](const Packet&) { return true; });
}

const Fault* Faults::Strike(const Packet& request)
{
    const Fault* due = nullptr;
    for (Fault& fault : m_faults) {
        if (fault.m_times == 0 || !fault.m_matches(request))
            continue;
        // Each matching fault counts down its own skips, even when another one strikes.
        // After(2).Times(1) lets two matching requests pass and is due on the third.
        if (fault.m_skip > 0) {
            --fault.m_skip;
        } else if (due == nullptr) {
            // Only the first fault that is due uses up one of its times; a later one keeps its own
            // for another request.
            --fault.m_times;
            due = &fault;
        }
    }
    return due;
}

} // namespace sim
