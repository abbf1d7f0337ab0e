// The exported calls that use a channel's device handle.

#include <redozuzo/channel/PellAPI.h>

#include "channel/ApiCall.h"
#include "channel/Preparation.h"
#include "channel/Transfer.h"
#include "platform/Host.h"

#include <array>

using namespace std::chrono_literals;
using namespace PELL;

namespace {

constexpr auto DefaultVerifyLimit = 60s;
constexpr auto VerifyPause = 1s;
constexpr PELLHDR PingHeader{.size = 16, .sequence = 0xFFEE, .command = 0x0FFF, .serviceId = 0, .flags = 0};

std::chrono::milliseconds TimeoutFor(const CHANNEL& channel, std::int32_t timeoutMs)
{
    return std::chrono::milliseconds(timeoutMs != 0 ? timeoutMs : std::int64_t{channel.RecvTimeout});
}

/// Readies a locked channel for a packet. The calls of the channel's own preparation take it as it is.
PELLERR MakeReady(const char* function, CHANNEL& channel, bool mayReset)
{
    if (channel.bInitInProgress)
        return PELLERR_Success;
    if (channel.bNeedsReset && !mayReset) {
        VQ_LOG(Error, "%s: Channel needs to be reset, returning %u\n", function, PELLERR_BrokenPipe);
        return PELLERR_BrokenPipe;
    }
    if (channel.NeedsReset())
        return CreateAndPrepareChannel(channel);
    return channel.bUsingSecurity && channel.bNeedsNegotiation ? PellSec_NegotiateEncryption(&channel)
                                                               : PELLERR_Success;
}

PELLERR ExchangeWithAutoReset(CHANNEL& channel, const void* request, std::span<std::uint8_t> response,
                              std::chrono::milliseconds timeout)
{
    const bool autoReset = channel.bAutoReset != 0;
    for (bool mayRepeat = autoReset && !channel.bInitInProgress;; mayRepeat = false) {
        PELLERR status = MakeReady("PellPacketExchangeSpecifyTimeout", channel, autoReset);
        if (status != PELLERR_Success)
            return status;
        status = PacketExchange(channel, request, response, timeout);
        if (status == PELLERR_Success || !channel.bNeedsReset || !mayRepeat)
            return status;
    }
}

PELLERR CopySessionKey(CHANNEL& channel, void* key, std::uint32_t* length)
{
    // The preparation may find that the channel is not to be secured after all.
    if (channel.bUsingSecurity && channel.NeedsReset()) {
        if (const PELLERR status = CreateAndPrepareChannel(channel); status != PELLERR_Success)
            return status;
    }
    return channel.bUsingSecurity ? PellSec_GetSessionKey(&channel, key, length) : PELLERR_NotSupported;
}

} // namespace

PELLERR PellPacketExchangeSpecifyTimeout(HCHANNEL channel, const void* request, void* response, uint32_t length,
                                         int32_t timeoutMs)
{
    ApiCall call("PellPacketExchangeSpecifyTimeout", channel);
    call.Require(request != nullptr, "pRequest == NULL").Require(response != nullptr, "pResponse == NULL");
    call.Require(length >= HeaderSize, "BufferLength < 8").Require(timeoutMs >= 0, "Timeout < 0");
    if (call.Refused())
        return call.Status();

    const std::lock_guard lock(channel->Lock);
    return ExchangeWithAutoReset(*channel, request, wire::AsWritableBytes(response, length),
                                 TimeoutFor(*channel, timeoutMs));
}

PELLERR PellPacketExchange(HCHANNEL channel, const void* request, void* response, uint32_t length)
{
    return PellPacketExchangeSpecifyTimeout(channel, request, response, length, ExchangeTimeout.count());
}

PELLERR PellSend(HCHANNEL channel, const void* packet)
{
    ApiCall call("PellSend", channel);
    if (call.Require(packet != nullptr, "pPacket == NULL").Refused())
        return call.Status();

    const std::lock_guard lock(channel->Lock);
    const PELLERR status = MakeReady("PellSend", *channel, false);
    return status == PELLERR_Success ? SendPacket(*channel, packet) : status;
}

PELLERR PellRecvSpecifyTimeout(HCHANNEL channel, void* buffer, uint32_t length, int32_t timeoutMs)
{
    ApiCall call("PellRecvSpecifyTimeout", channel);
    call.Require(buffer != nullptr, "pBuffer == NULL").Require(length >= HeaderSize, "BufferLength < 8");
    if (call.Require(timeoutMs >= 0, "Timeout < 0").Refused())
        return call.Status();

    const std::lock_guard lock(channel->Lock);
    if (const PELLERR status = MakeReady("PellRecvSpecifyTimeout", *channel, false); status != PELLERR_Success)
        return status;

    wire::View packet;
    const PELLERR status =
        RecvPacket(*channel, wire::AsWritableBytes(buffer, length), TimeoutFor(*channel, timeoutMs), packet);
    if (IsTimeout(status))
        VQ_LOG(Error, "PellRecvSpecifyTimeout: RecvPacket timeout (%u)\n", status);
    return status == PELLERR_Success ? CheckPacketSize("PellRecvSpecifyTimeout", packet, length) : status;
}

PELLERR PellRecv(HCHANNEL channel, void* buffer, uint32_t length)
{
    return PellRecvSpecifyTimeout(channel, buffer, length, 0);
}

PELLERR PellPing(HCHANNEL channel)
{
    std::array<std::uint8_t, PingHeader.size> request{};
    std::array<std::uint8_t, PingHeader.size> response{};
    WriteHeader(wire::Writer(request), PingHeader);
    return PellPacketExchange(channel, request.data(), response.data(), response.size());
}

PELLERR PellResetSpecial(HCHANNEL channel, int32_t force)
{
    const ApiCall call("PellResetSpecial", channel);
    if (call.Refused())
        return call.Status();

    const std::lock_guard lock(channel->Lock);
    if (channel->bInitInProgress) {
        VQ_LOG(Error, "PellResetSpecial: Reset invalid during init callback, returing %u\n", PELLERR_InvalidParameter);
        return PELLERR_InvalidParameter;
    }
    if (force == 0 && !channel->NeedsReset())
        return PELLERR_Success;

    const PELLERR status = CreateAndPrepareChannel(*channel);
    if (status == PELLERR_Success)
        VQ_LOG(Info, "PellResetSpecial: CHANNEL %p is ready\n", static_cast<void*>(channel));
    else
        VQ_LOG(Error, "PellResetSpecial: CHANNEL %p is NOT ready\n", static_cast<void*>(channel));
    return status;
}

PELLERR PellReset(HCHANNEL channel)
{
    return PellResetSpecial(channel, 0);
}

PELLERR PellResetAndVerify(HCHANNEL channel, int32_t seconds)
{
    ApiCall call("PellResetAndVerify", channel);
    if (call.Require(seconds >= 0, "Timeout < 0").Refused())
        return call.Status();

    const auto deadline = host::Now() + (seconds != 0 ? std::chrono::seconds(seconds) : DefaultVerifyLimit);
    for (;; host::Sleep(VerifyPause)) {
        const PELLERR status = PellResetSpecial(channel, 1);
        if (status == PELLERR_NoDevice || status == PELLERR_AccessDenied) {
            VQ_LOG(Error, "PellResetAndVerify: Fatal error on CHANNEL %p\n", static_cast<void*>(channel));
            return status;
        }
        if (status == PELLERR_Success && PellPing(channel) == PELLERR_Success)
            return PELLERR_Success;
        if (host::Now() > deadline)
            return PELLERR_Timeout;
    }
}

PELLERR PellGetSessionKey(HCHANNEL channel, void* key, uint32_t* length)
{
    ApiCall call("PellGetSessionKey", channel);
    if (call.Require(key != nullptr, "pKey == NULL").Require(length != nullptr, "pKeyLength == NULL").Refused())
        return call.Status();

    const std::lock_guard lock(channel->Lock);
    if (channel->bInitInProgress)
        return PELLERR_NotReady;
    if (channel->bNeedsReset && channel->bAutoReset == 0)
        return PELLERR_BrokenPipe;

    const PELLERR status = CopySessionKey(*channel, key, length);
    if (status == PELLERR_NotSupported)
        VQ_LOG(Info, "PellGetSessionKey: Not using session keys\n");
    return status;
}
