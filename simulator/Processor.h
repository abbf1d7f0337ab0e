#pragma once

#include "simulator/AppAccounts.h"
#include "simulator/Blackbox.h"
#include "simulator/BlobStore.h"
#include "simulator/Clock.h"
#include "simulator/Faults.h"
#include "simulator/FlashEngine.h"
#include "simulator/Identity.h"
#include "simulator/RedfishService.h"
#include "simulator/Repository.h"
#include "simulator/Resets.h"
#include "simulator/Security.h"
#include "simulator/Sessions.h"
#include "simulator/VirtualMedia.h"

#include <functional>
#include <map>

namespace sim {

/// What the processor keeps for one open device node.
struct Connection {
    int node = -1;
    Link link;
};

/// The management processor behind the driver. The driver hands it one request at a time; a test sets it up and
/// inspects it while no call into the library is under way.
class Processor {
public:
    static constexpr std::uint16_t StatusCommand = 0x0002;
    static constexpr std::uint16_t InfoCommand = 0x0124;
    static constexpr std::uint16_t PingCommand = 0x0FFF;

    using Handler = std::function<Packet(const Packet& request, Connection& connection)>;

    explicit Processor(Clock& clock);

    /// Serves a command, in place of any earlier handler.
    void Serve(std::uint16_t command, Handler handler, std::uint8_t service = 0);

    /// Takes a packet as it came over the wire, and gives what goes back.
    Transit Receive(Connection& connection, const Packet& wire);

    /// Ends all sessions, forgets all keys and answers nothing for a while.
    void Reboot(Duration downtime);
    bool IsDown() const { return m_clock.Now() < m_upAt; }

    /// The requests with this command that have arrived, in the clear.
    std::vector<Packet> Received(std::uint16_t command, std::uint8_t service = 0) const;

    /// Every request that has arrived, in the clear.
    std::vector<Packet> received;

    /// The same as they came over the wire, with those that could not be decrypted.
    std::vector<Packet> receivedOnWire;

    /// Switched off where the record of requests would grow without bound.
    bool keepRequests = true;

    Identity identity;
    Faults faults;
    Sessions sessions;
    Security security{identity, sessions};
    RedfishService redfish{identity, sessions};
    AppAccounts appAccounts{redfish, sessions};
    BlobStore blobStore{redfish};
    Resets resets{[this](Duration downtime) { Reboot(downtime); }};
    FlashEngine flash;
    Repository repository;
    Blackbox blackbox;
    VirtualMedia media;

private:
    void ServeSecurity();
    Packet CarryOut(const Packet& request, Connection& connection);
    Packet DescribeSelf(const Packet& request) const;

    Clock& m_clock;
    Duration m_upAt{};
    std::map<std::pair<std::uint8_t, std::uint16_t>, Handler> m_handlers;
};

} // namespace sim
