#include <redozuzo/channel/Channel.hpp>

#include "channel/PacketHeader.h"

#include <atomic>
#include <utility>

namespace PELL {
namespace {

/// Never 0x0000 or 0xFFFF.
std::uint16_t NextSequenceNumber()
{
    static std::atomic<std::uint32_t> s_Counter{0};
    for (;;) {
        const auto number = static_cast<std::uint16_t>(++s_Counter);
        if (number != 0 && number != UINT16_MAX)
            return number;
    }
}

} // namespace

void PACKET::ClearPayload() noexcept
{
    const std::size_t size = std::min<std::size_t>(wire::View(m_bytes)[Header::Size], m_bytes.size());
    if (size > HeaderSize) {
        const auto payload = wire::Writer(m_bytes.first(size))[Header::Payload];
        std::fill(payload.begin(), payload.end(), std::uint8_t{0});
    }
}

PELLERR Channel::Create(CHANNELPURPOSE type)
{
    if (Close() != PELLERR_Success)
        return m_lastError;
    m_ownsHandle = true;
    return SetLastError(PellCreateSpecial(&m_handle, type));
}

PELLERR Channel::Close()
{
    if (m_handle == nullptr)
        return SetLastError(PELLERR_Success);
    if (!m_ownsHandle)
        return SetLastError(PELLERR_NotSupported);
    m_ownsHandle = false;
    return SetLastError(PellClose(std::exchange(m_handle, nullptr)));
}

PELLERR Channel::PacketExchange(void* request, void* response, unsigned long length, int timeoutMs)
{
    if (request != nullptr)
        wire::Writer(wire::AsWritableBytes(request, HeaderSize)).Set(Header::Sequence, NextSequenceNumber());
    const auto room = static_cast<std::uint32_t>(std::min<unsigned long>(length, UINT32_MAX));
    return SetLastError(PellPacketExchangeSpecifyTimeout(m_handle, request, response, room, timeoutMs));
}

} // namespace PELL
