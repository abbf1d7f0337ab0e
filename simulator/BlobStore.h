/*
 * Declares the store that Handle and HandleList work on, each for a command of its own. The blobs
 * and the two limits are public, so a test can prepare and inspect them directly.
 */
#pragma once

#include "simulator/Packet.h"
#include "simulator/RedfishService.h"

#include <map>
#include <string>

namespace sim {

/// Named byte objects in namespaces, their listing, and Redfish requests carried through them.
class BlobStore {
public:
    static constexpr std::uint16_t Command = 0x011C;
    static constexpr std::uint16_t ListCommand = 0x0108;

    enum SubCommand : std::uint32_t { Create = 1, Write, GetInfo, Read, Delete, Finalize, Rest };
    enum Status : std::uint32_t { Ok = 0, MorePages = 1, BadParameter = 202, ConditionFailed = 205, NotFound = 212 };

    struct Blob {
        Bytes data;
        // Handlers read the ETag at offset 100 and copy the whole header, so it must keep its 368
        // bytes.
        Bytes header = Bytes(368);
        bool finalized = false;
    };

    explicit BlobStore(RedfishService& redfish) : m_redfish(redfish) {}

    Packet Handle(const Packet& request);
    Packet HandleList(const Packet& request) const;

    /// By namespace, then by name.
    std::map<std::string, std::map<std::string, Blob>> blobs;

    // Lowering these makes a listing or a read take more requests.
    std::size_t namesPerPage = 16;
    std::size_t bytesPerRead = 3820;

private:
    Blob* Find(const Packet& request, std::size_t idOffset);
    // The reference holds until that blob is erased from the map.
    Blob& Replace(const Packet& request, std::size_t idOffset);

    Packet HandleCreate(const Packet& request);
    Packet HandleRest(const Packet& request);
    Packet HandleRead(const Packet& request, const Blob& blob) const;

    RedfishService& m_redfish;
};

} // namespace sim
