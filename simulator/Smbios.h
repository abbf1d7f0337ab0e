#pragma once

#include "simulator/Machine.h"
#include "simulator/Packet.h"

#include <deque>
#include <string>
#include <vector>

namespace sim {

/// One structure of an SMBIOS table.
struct SmbiosRecord {
    /// Adds a string to the set, and puts its number at the offset.
    SmbiosRecord& String(std::size_t offset, std::string text);

    SmbiosRecord& Put(std::size_t offset, const Bytes& data);

    Packet formatted; ///< from the type byte on
    std::vector<std::string> strings;
};

/// The "Redfish over IP" protocol record of a host interface. An address may be IPv4 or IPv6.
struct RedfishOverIp {
    std::string serviceAddress = "127.0.0.1";
    std::uint16_t servicePort = 0;
    std::string hostAddress = "127.0.0.2";
    std::string hostName = "zarn.test";

    /// With its type and length in front.
    Bytes Encode() const;
};

/// Builds the host's SMBIOS table:
///
///     sim::Smbios table;
///     table.AddSystem();
///     table.AddHostInterface({sim::RedfishOverIp{.servicePort = port}.Encode()});
///     table.Install(machine.disk);
class Smbios {
public:
    static constexpr const char* Path = "/vmfs/devices/char/mem/smbios";

    /// In text, 33221100-5544-7766-8899-AABBCCDDEEFF.
    static inline const Bytes DefaultUuid{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                          0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

    /// A zeroed record with a formatted area of `length` bytes. Handles count up from 0x0100.
    SmbiosRecord& Add(std::uint8_t type, std::uint8_t length);

    /// The system information, with the UUID's 16 bytes as the table holds them.
    SmbiosRecord& AddSystem(const Bytes& uuid = DefaultUuid);

    /// A USB network host interface with these protocol records.
    SmbiosRecord& AddHostInterface(const std::vector<Bytes>& protocols);

    Bytes Encode() const;

    /// Install before the library first asks: it keeps the table that it has read.
    void Install(const Disk& disk) const { Install(disk, Encode()); }

    /// Writes the host's table file: an entry point, and behind it any bytes.
    static void Install(const Disk& disk, std::span<const std::uint8_t> table);

private:
    std::deque<SmbiosRecord> m_records;
};

} // namespace sim
