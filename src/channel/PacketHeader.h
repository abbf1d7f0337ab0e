// The header of every packet, and the limits of the channel.
#pragma once

#include "foundation/Wire.h"

#include <redozuzo/channel/PellAPI.h>

namespace PELL {

inline constexpr std::size_t HeaderSize = sizeof(PELLHDR);
inline constexpr std::size_t MaxPacketSize = 4096;

namespace Header {
constexpr wire::U16 Size{0};
constexpr wire::U16 Sequence{2};
constexpr wire::U16 Command{4};
constexpr wire::U8 ServiceId{6};
constexpr wire::U8 Flags{7};
constexpr wire::Tail Payload{8};
} // namespace Header

/// What the responses of service 0 have in common.
namespace Reply {
constexpr wire::U32 Status{8};
}

inline constexpr std::uint16_t ErrorResponseCommand = 0xFFFF;

constexpr bool IsValidPacketSize(std::size_t size)
{
    return size >= HeaderSize && size <= MaxPacketSize;
}

constexpr void WriteHeader(wire::Writer packet, const PELLHDR& header)
{
    packet.Set(Header::Size, header.size);
    packet.Set(Header::Sequence, header.sequence);
    packet.Set(Header::Command, header.command);
    packet.Set(Header::ServiceId, header.serviceId);
    packet.Set(Header::Flags, header.flags);
}

/// The header of a caller's packet, whose length only the header itself tells.
inline wire::View HeaderOf(const void* packet)
{
    return wire::View(wire::AsBytes(packet, HeaderSize));
}

/// The response that a successful exchange left in a buffer: as many bytes as its size field says.
constexpr wire::View ResponseIn(wire::ByteSpan buffer)
{
    return wire::View(buffer.first(std::min<std::size_t>(wire::View(buffer)[Header::Size], buffer.size())));
}

} // namespace PELL
