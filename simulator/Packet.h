#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

inline std::string ToText(std::span<const std::uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

/// A packet as the processor sees it. Bytes beyond its end read as zero; writing beyond its end makes it longer.
struct Packet {
    static constexpr std::uint32_t AccessDenied = 0xFFFF0004;
    static constexpr std::uint32_t BadRequest = 0xFFFF0001;

    /// A zeroed request of `size` bytes with sequence number 1.
    static Packet Request(std::uint16_t command, std::size_t size = 8, std::uint8_t service = 0);

    /// A zeroed response of `size` bytes to this request, with its status word.
    Packet Reply(std::size_t size = 12, std::uint32_t status = 0) const;

    /// The error response to this request.
    Packet Refusal(std::uint32_t reason) const;

    std::uint16_t SizeField() const { return U16(0); }
    std::uint16_t Sequence() const { return U16(2); }
    std::uint16_t Command() const { return U16(4); }
    std::uint8_t Service() const { return U8(6); }
    std::uint8_t Flags() const { return U8(7); }
    std::uint32_t Status() const { return U32(8); }

    std::uint8_t U8(std::size_t offset) const { return offset < bytes.size() ? bytes[offset] : 0; }
    std::uint16_t U16(std::size_t offset) const { return static_cast<std::uint16_t>(U8(offset) | U8(offset + 1) << 8); }
    std::uint32_t U32(std::size_t offset) const { return U16(offset) | std::uint32_t{U16(offset + 2)} << 16; }

    /// Up to `count` bytes; fewer where the packet ends.
    Bytes Slice(std::size_t offset, std::size_t count) const;

    /// The text in a field of `width` bytes, up to its first zero.
    std::string Text(std::size_t offset, std::size_t width) const;

    /// These leave the size field alone.
    Packet& Put8(std::size_t offset, std::uint64_t value) { return PutNumber(offset, 1, value); }
    Packet& Put16(std::size_t offset, std::uint64_t value) { return PutNumber(offset, 2, value); }
    Packet& Put32(std::size_t offset, std::uint64_t value) { return PutNumber(offset, 4, value); }
    Packet& Put(std::size_t offset, std::span<const std::uint8_t> data);
    Packet& Put(std::size_t offset, std::string_view text) { return Put(offset, ToBytes(text)); }

    /// Cuts or pads the packet, and makes the size field agree where there is one.
    Packet& Resize(std::size_t size);

    Bytes bytes;

private:
    Packet& PutNumber(std::size_t offset, std::size_t width, std::uint64_t value);
};

} // namespace sim
