#include "channel/Transfer.h"

#include "channel/Rebooting.h"
#include "foundation/Trace.h"
#include "platform/Host.h"

using namespace std::chrono_literals;

namespace PELL {
namespace {

constexpr std::uint16_t SendLengthMask = 0x3FFF;
constexpr int MaxWrites = 11;
constexpr auto BusyWritePause = 50ms;
constexpr auto BusyReadPause = 1s;
constexpr std::chrono::milliseconds DeviceWait{6000};
constexpr int MaxReceivesPerExchange = 3;

namespace ErrorResponse {
constexpr wire::U32 Reason{8};
constexpr std::uint32_t AccessDenied = 0xFFFF0004;
} // namespace ErrorResponse

std::uint32_t WriteOnce(CHANNEL& channel, wire::ByteSpan packet)
{
    std::uint32_t status = DvxCiSuccess;
    const std::uint64_t written = DvxCiSend(channel.hChannel, packet.data(), packet.size(), &status);
    return status == DvxCiSuccess && written != packet.size() ? DvxCiErrIo : status;
}

PELLERR WriteWhileBusy(CHANNEL& channel, wire::ByteSpan packet)
{
    std::uint32_t status = WriteOnce(channel, packet);
    for (int writes = 1; status == DvxCiErrBusy && writes < MaxWrites; ++writes) {
        host::Sleep(ShortWaits::Bound(BusyWritePause));
        // A write that went out now could only be answered when no one listens any more.
        if (ShortWaits::TimeIsUp())
            break;
        status = WriteOnce(channel, packet);
    }
    return CiStatusToSystemErrorCode(channel, status);
}

/// Writes a packet of a channel that encrypts, and notes how its response must come.
PELLERR WriteSecured(CHANNEL& channel, wire::ByteSpan packet)
{
    PELLSEC::Workspace& workspace = *channel.Security;
    const bool encrypt = PellSec_ShouldEncryptPacket(packet.data()) != 0;
    if (encrypt) {
        auto length = static_cast<std::uint32_t>(packet.size());
        const PELLERR status =
            PellSec_PrepareSendPacket(&channel, packet.data(), length, workspace.sendBuffer.data(), &length);
        if (status != PELLERR_Success)
            return status;
        packet = std::span(workspace.sendBuffer).first(length);
    }
    workspace.sentEncrypted[wire::View(packet)[Header::Sequence]] = encrypt;
    return WriteWhileBusy(channel, packet);
}

/// Turns the `count` bytes in the receive buffer of a channel that encrypts into a packet in the caller's buffer.
PELLERR AcceptSecured(CHANNEL& channel, std::span<std::uint8_t> buffer, std::size_t& count)
{
    PELLSEC::Workspace& workspace = *channel.Security;
    const wire::View packet(std::span(workspace.recvBuffer).first(count));
    if (workspace.sentEncrypted[packet[Header::Sequence]] && PellSec_ShouldEncryptPacket(packet.All().data()) == 0) {
        // Anyone on the way could have made it up. The real response, if there is one, is lost or still to come.
        VQ_LOG(Error, "RecvPacket: Clear response to an encrypted request\n");
        channel.bNeedsReset = true;
        return PELLERR_ProtocolError;
    }

    auto length = static_cast<std::uint32_t>(buffer.size());
    const PELLERR status = PellSec_ProcessRecvPacket(&channel, packet.All().data(), static_cast<std::uint32_t>(count),
                                                     buffer.data(), &length);
    if (status != PELLERR_Success) {
        VQ_LOG(Error, "RecvPacket: ProcessRecvPacket failed\n");
        return status;
    }
    count = length;
    return PELLERR_Success;
}

/// One device wait, unless the thread must give up sooner.
DVXCI_TIMEOUT NextDeviceWait()
{
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(ShortWaits::Bound(DeviceWait));
    return {static_cast<std::uint32_t>(wait.count()), 0};
}

PELLERR ReadWithin(CHANNEL& channel, std::span<std::uint8_t> buffer, std::chrono::seconds limit, std::size_t& count)
{
    // What could still come would come too late, and even a read without a wait lasts two seconds on a driver
    // without poll.
    if (ShortWaits::TimeIsUp())
        return PELLERR_TryAgain;
    const auto window = ShortWaits::Bound(limit);
    const auto deadline = host::Now() + window;
    for (;;) {
        std::uint32_t deviceStatus = DvxCiSuccess;
        const DVXCI_TIMEOUT wait = NextDeviceWait();
        count =
            DvxCiRecv(channel.hChannel, buffer.data(), buffer.size(), &deviceStatus, window != 0s ? &wait : nullptr);
        const PELLERR status = CiStatusToSystemErrorCode(channel, deviceStatus);
        if (status == PELLERR_Busy)
            host::Sleep(ShortWaits::Bound(BusyReadPause));
        if ((status != PELLERR_Busy && !IsTimeout(status)) || host::Now() >= deadline)
            return status;
    }
}

PELLERR RecvMatching(CHANNEL& channel, std::uint16_t sequence, std::span<std::uint8_t> buffer,
                     std::chrono::milliseconds timeout, wire::View& response)
{
    for (int receives = 0; receives < MaxReceivesPerExchange; ++receives) {
        if (const PELLERR status = RecvPacket(channel, buffer, timeout, response); status != PELLERR_Success)
            return status;
        if (response[Header::Sequence] == sequence)
            return PELLERR_Success;
        VQ_LOG(Warning, "PacketExchange: Sequence number mismatch (Sent=%04X, Recv=%04X)\n", sequence,
               response[Header::Sequence]);
    }
    return PELLERR_ProtocolError;
}

PELLERR DecodeErrorResponse(wire::View response)
{
    if (!response.Holds(ErrorResponse::Reason)) {
        VQ_LOG(Error, "PacketExchange: PELL error\n");
        return PELLERR_CommandFailed;
    }
    const std::uint32_t reason = response[ErrorResponse::Reason];
    const bool denied = reason == ErrorResponse::AccessDenied;
    VQ_LOG(Error, "PacketExchange: PELL error (%08X) - %s\n", reason, denied ? "Access Denied" : "Command Failed");
    return denied ? PELLERR_AccessDenied : PELLERR_CommandFailed;
}

PELLERR RecvResponse(CHANNEL& channel, std::uint16_t sequence, std::span<std::uint8_t> buffer,
                     std::chrono::milliseconds timeout)
{
    wire::View response;
    const int node = channel.ChannelNumber;
    const PELLERR status = RecvMatching(channel, sequence, buffer, timeout, response);
    // Until the response that carries the request's sequence number is read, it may still come.
    ShortWaits::NoteRequest(node, status == PELLERR_Success);
    if (status != PELLERR_Success)
        return status;
    if (response[Header::Command] == ErrorResponseCommand)
        return DecodeErrorResponse(response);
    return CheckPacketSize("PacketExchange", response, buffer.size());
}

} // namespace

PELLERR SendPacket(CHANNEL& channel, const void* packet)
{
    if (channel.hChannel == nullptr) {
        VQ_LOG(Error, "SendPacket: pChannel->hChannel returning PELLERR_BrokenPipe(%u)\n", PELLERR_BrokenPipe);
        return PELLERR_BrokenPipe;
    }
    const std::size_t length = HeaderOf(packet)[Header::Size] & SendLengthMask;
    if (!IsValidPacketSize(length)) {
        VQ_LOG(Error, "SendPacket: Invalid packet size, returing PELLERR_InvalidSize(%u)\n", PELLERR_InvalidSize);
        return PELLERR_InvalidSize;
    }
    const wire::ByteSpan bytes = wire::AsBytes(packet, length);
    return channel.IsEncrypting() ? WriteSecured(channel, bytes) : WriteWhileBusy(channel, bytes);
}

PELLERR RecvPacket(CHANNEL& channel, std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
                   wire::View& received)
{
    if (channel.hChannel == nullptr)
        return PELLERR_BrokenPipe;
    if (buffer.size() < HeaderSize)
        return PELLERR_BufferTooSmall;

    std::size_t count = 0;
    const auto limit = std::chrono::ceil<std::chrono::seconds>(timeout);
    const std::span<std::uint8_t> target = channel.IsEncrypting() ? channel.Security->recvBuffer : buffer;
    if (const PELLERR status = ReadWithin(channel, target, limit, count); status != PELLERR_Success)
        return status;
    if (count < HeaderSize) {
        VQ_LOG(Error, "RecvPacket: Runt packet (Size=%zu)\n", count);
        return PELLERR_ProtocolError;
    }
    const PELLERR status = channel.IsEncrypting() ? AcceptSecured(channel, buffer, count) : PELLERR_Success;
    if (status == PELLERR_Success)
        received = wire::View(buffer.first(count));
    return status;
}

PELLERR PacketExchange(CHANNEL& channel, const void* request, std::span<std::uint8_t> response,
                       std::chrono::milliseconds timeout)
{
    // The response would come when no one listens any more, and a later exchange could take it for its own.
    if (ShortWaits::TimeIsUp()) {
        VQ_LOG(Error, "PacketExchange: No time left, nothing sent\n");
        return PELLERR_TryAgain;
    }
    if (const PELLERR status = SendPacket(channel, request); status != PELLERR_Success) {
        VQ_LOG(Error, "PacketExchange: SendPacket failed, returning (%u)\n", status);
        return status;
    }
    const PELLERR status = RecvResponse(channel, HeaderOf(request)[Header::Sequence], response, timeout);
    if (IsTimeout(status))
        VQ_LOG(Error, "PacketExchange: Receive timeout\n");
    else if (status != PELLERR_Success)
        VQ_LOG(Error, "PacketExchange: Exchange failed (%u)\n", status);
    return status;
}

PELLERR CheckPacketSize(const char* function, wire::View received, std::size_t bufferSize)
{
    const std::size_t size = received[Header::Size];
    if (size > bufferSize) {
        VQ_LOG(Error, "%s: Buffer overflow (PktLen=%04zX, BuffLen=%04zX)\n", function, size, bufferSize);
        return PELLERR_BufferTooSmall;
    }
    if (size > received.Size() && received[Header::Command] != ErrorResponseCommand) {
        VQ_LOG(Error, "%s: Incomplete packet (Recv=%04zX, PktLen=%04zX)\n", function, received.Size(), size);
        return PELLERR_ProtocolError;
    }
    return PELLERR_Success;
}

} // namespace PELL
