#pragma once

#include "simulator/Clock.h"
#include "simulator/Processor.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <span>

#include <sys/types.h>

namespace sim {

/// The processor's driver: exclusive device nodes that carry one whole packet per write and per read. The system
/// calls may come from any thread; a test sets and reads the fields while no call into the library is under way.
class Driver {
public:
    Driver(Clock& clock, Processor& processor) : m_clock(clock), m_processor(processor) {}

    bool Exists(const char* path);
    int Open(const char* path);
    void Close(int device);
    ssize_t Write(int device, std::span<const std::uint8_t> packet);
    ssize_t Read(int device, std::span<std::uint8_t> buffer);
    int Poll(int device, Duration wait);

    /// How many nodes this process holds open.
    std::size_t OpenCount() const { return m_open.size(); }

    std::set<int> nodes{0, 1, 2, 3, 4, 5, 6, 7};
    std::set<int> heldElsewhere; ///< opening these fails with EBUSY
    bool accessDenied = false;   ///< opening any node fails with EACCES
    bool hasPoll = true;         ///< without it, poll always reports input and an empty read takes 2 seconds

    std::deque<int> writeErrors; ///< errno values with which the next writes fail; 0 lets one through
    std::deque<int> readErrors;  ///< the same for reads
    int shortWrites = 0;         ///< how many of the next writes take one byte less than offered
    std::vector<Packet> stale;   ///< left over from an earlier user; the next node opened delivers them first

    /// Runs once, inside the next probe for a node or the next close: a place to hold the library in mid-call.
    std::function<void()> interruption;

    /// When set, every node is this real packet socket, and the caller answers at its other end. For measuring.
    int socket = -1;

    std::vector<int> openAttempts; ///< the nodes tried, in order
    int writes = 0;
    int reads = 0;

private:
    void Interrupt();

    struct Arrival {
        Duration at;
        Packet packet;
    };

    struct OpenNode {
        Connection connection;
        std::deque<Arrival> arrivals;
    };

    Clock& m_clock;
    Processor& m_processor;
    std::mutex m_lock;
    std::map<int, OpenNode> m_open; // by descriptor
};

} // namespace sim
