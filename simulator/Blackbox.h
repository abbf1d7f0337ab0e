#pragma once

#include "simulator/Packet.h"

#include <map>

namespace sim {

/// The health log. Host software allocates a class, registers under it, describes its records and logs them.
class Blackbox {
public:
    static constexpr std::uint8_t Service = 17;
    static constexpr std::uint16_t Command = 0;

    enum Status : std::uint32_t { Ok, BadParameter, UnknownHandle };

    struct Registration {
        std::string className;
        std::uint32_t recordSize = 0; ///< of the largest record that it may log
        std::uint32_t code = 0;
    };

    struct Descriptor {
        std::uint32_t kind;
        Bytes records;
        bool operator==(const Descriptor&) const = default;
    };

    struct Record {
        std::string className;
        std::uint32_t code;
        std::uint32_t instance;
        bool isStatic;
        Bytes data;
        bool operator==(const Record&) const = default;
    };

    Packet Handle(const Packet& request);

    std::map<std::uint32_t, Registration> registrations;
    std::vector<Descriptor> descriptors;
    std::vector<Record> records;

private:
    Packet AllocateClass(const Packet& request);
    Packet Register(const Packet& request);
    Status CarryOut(const Packet& request, Registration& registration);

    std::map<std::uint32_t, std::string> m_classes;
    std::uint32_t m_lastHandle = 0x01020300;
};

} // namespace sim
