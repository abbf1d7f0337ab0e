#include "simulator/Packet.h"

#include <algorithm>

namespace sim {

Packet Packet::Request(std::uint16_t command, std::size_t size, std::uint8_t service)
{
    return Packet().Put16(2, 1).Put16(4, command).Put8(6, service).Resize(size);
}

Packet Packet::Reply(std::size_t size, std::uint32_t status) const
{
    return Packet().Put16(2, Sequence()).Put16(4, Command() | 0x8000U).Put8(6, Service()).Put32(8, status).Resize(size);
}

Packet Packet::Refusal(std::uint32_t reason) const
{
    return Reply(12, reason).Put16(4, 0xFFFF);
}

Bytes Packet::Slice(std::size_t offset, std::size_t count) const
{
    const auto rest = std::span(bytes).subspan(std::min(offset, bytes.size()));
    const auto slice = rest.first(std::min(count, rest.size()));
    return {slice.begin(), slice.end()};
}

std::string Packet::Text(std::size_t offset, std::size_t width) const
{
    const std::string field = ToText(Slice(offset, width));
    return field.substr(0, field.find('\0'));
}

Packet& Packet::Put(std::size_t offset, std::span<const std::uint8_t> data)
{
    bytes.resize(std::max(bytes.size(), offset + data.size()));
    std::copy(data.begin(), data.end(), bytes.data() + offset);
    return *this;
}

Packet& Packet::PutNumber(std::size_t offset, std::size_t width, std::uint64_t value)
{
    bytes.resize(std::max(bytes.size(), offset + width));
    for (std::size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return *this;
}

Packet& Packet::Resize(std::size_t size)
{
    bytes.resize(size);
    return size >= 2 ? Put16(0, size) : *this;
}

} // namespace sim
