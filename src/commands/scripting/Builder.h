// What the scripting tool's request builders have in common.
#pragma once

#include "channel/PacketHeader.h"

#include <redozuzo/commands/Scripting.h>

namespace scripting {

/// Writes a header with a fresh sequence number and leaves the rest of the packet as it is. The size field takes
/// the low 16 bits of `size`.
inline wire::Writer BeginRequest(std::span<std::uint8_t> packet, std::size_t size, std::uint16_t command,
                                 std::uint8_t serviceId = 0)
{
    const wire::Writer request(packet);
    PELL::WriteHeader(request, {static_cast<std::uint16_t>(size), genrandval(), command, serviceId, 0});
    return request;
}

} // namespace scripting
