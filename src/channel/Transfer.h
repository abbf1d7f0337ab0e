// Packets over a channel's present device handle. The caller holds the channel's lock; nothing here resets.
#pragma once

#include "channel/ChannelRecord.h"
#include "channel/PacketHeader.h"

#include <chrono>

namespace PELL {

/// How long an exchange waits for its response, unless the caller says otherwise.
inline constexpr std::chrono::milliseconds ExchangeTimeout{180000};

/// Sends a packet whose length is the low 14 bits of its size field, encrypted where the channel calls for that.
PELLERR SendPacket(CHANNEL& channel, const void* packet);

/// Receives one packet of at least a header into `buffer`; on success `received` views what arrived, decrypted.
PELLERR RecvPacket(CHANNEL& channel, std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
                   wire::View& received);

/// Sends a request and receives the response that carries its sequence number. Once the thread's ShortWaits has run
/// out, it sends nothing and gives PELLERR_TryAgain; once it has sent the request, it tells the ShortWaits whether the
/// response came.
PELLERR PacketExchange(CHANNEL& channel, const void* request, std::span<std::uint8_t> response,
                       std::chrono::milliseconds timeout);

/// Holds a packet's size field against the caller's buffer and against what arrived; logs under `function`.
PELLERR CheckPacketSize(const char* function, wire::View received, std::size_t bufferSize);

constexpr bool IsTimeout(PELLERR status)
{
    return status == PELLERR_TryAgain || status == PELLERR_Timeout;
}

} // namespace PELL
