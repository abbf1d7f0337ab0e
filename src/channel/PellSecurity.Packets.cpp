// The framing of encrypted packets. The header stays in the clear and is not authenticated:
//
//     request:   header | encrypted(payload | session id) | tag
//     response:  header | encrypted(payload) | tag

#include <redozuzo/channel/PellSecurity.h>

#include "channel/Security.h"

using namespace PELL;
using namespace PELLSEC;

namespace {

constexpr std::size_t TagSize = 16;
constexpr std::uint16_t ResponseBit = 0x8000;
constexpr std::uint8_t Filler = 0xFF;

/// Fills `sealed`, which has room for exactly the packet, the session id and the tag.
PELLERR Encrypt(Context& context, wire::View packet, std::span<std::uint8_t> sealed)
{
    const wire::Writer fields(sealed);
    fields.Set(wire::Tail{0}, packet.All());
    fields.Set(wire::Tail{packet.Size()}, context.sessionId);
    fields.Set(Header::Size, static_cast<std::uint16_t>(sealed.size()));
    fields.Set(Header::Flags, packet[Header::Flags] | SecurityFlag);

    const auto body = sealed.first(sealed.size() - TagSize).subspan(HeaderSize);
    std::size_t length = body.size();
    if (context.cipher->EncryptAndCreateTag(body.data(), body.size(), body.data(), &length, context.sendIv.bytes.data(),
                                            Iv::Size, sealed.last(TagSize).data(), TagSize, nullptr,
                                            0) != VQSRV_RC_Success) {
        VQ_LOG(Error, "PellSec_PrepareSendPacket: Encryption failed\n");
        secret::Wipe(sealed);
        return PELLERR_AccessDenied;
    }
    context.sendIv.Advance();
    return PELLERR_Success;
}

/// Fills `packet`, which has room for exactly the sealed packet without its tag.
PELLERR Decrypt(Context& context, wire::ByteSpan sealed, std::span<std::uint8_t> packet)
{
    const wire::Writer fields(packet);
    fields.Set(wire::Tail{0}, sealed.first(HeaderSize));
    fields.Set(Header::Size, static_cast<std::uint16_t>(packet.size()));

    const auto payload = fields[Header::Payload];
    std::size_t length = payload.size();
    const VQSRV_RC result = context.cipher->DecryptAndVerifyTag(
        sealed.subspan(HeaderSize).data(), payload.size(), payload.data(), &length, context.recvIv.bytes.data(),
        Iv::Size, sealed.last(TagSize).data(), TagSize, nullptr, 0);
    context.recvIv.Advance();
    if (result == VQSRV_RC_Success)
        return PELLERR_Success;

    VQ_LOG(Error, "PellSec_ProcessRecvPacket: %s\n",
           result == VQSRV_RC_IncorrectGCMTag ? "GCM tag mismatch" : "Decryption failed");
    secret::Wipe(packet);
    return PELLERR_AccessDenied;
}

std::uint32_t CopyWhatFits(wire::ByteSpan packet, std::span<std::uint8_t> destination)
{
    const std::size_t count = std::min(packet.size(), destination.size());
    wire::Writer(destination).Set(wire::Tail{0}, packet.first(count));
    return static_cast<std::uint32_t>(count);
}

PELLERR Unseal(Workspace& workspace, wire::View received, std::span<std::uint8_t> destination, std::uint32_t& stored)
{
    const std::size_t size = received[Header::Size];
    if (size < HeaderSize + TagSize || size > std::min(received.Size(), MaxPacketSize)) {
        VQ_LOG(Error, "PellSec_ProcessRecvPacket: Incomplete packet (Recv=%04zX, PktLen=%04zX)\n", received.Size(),
               size);
        return PELLERR_ProtocolError;
    }

    const wire::ByteSpan sealed = received.All().first(size);
    const std::size_t packetSize = size - TagSize;
    if (packetSize <= destination.size()) {
        stored = static_cast<std::uint32_t>(packetSize);
        return Decrypt(*workspace.GetContext(), sealed, destination.first(packetSize));
    }

    // The tag covers all of the payload, so all of it must be decrypted somewhere.
    VQ_LOG(Warning, "PellSec_ProcessRecvPacket: DstLength < SrcLength - PELLSEC::GCM_TAG_SIZ\n");
    auto whole = std::span(workspace.spareBuffer).first(packetSize);
    const secret::WipeAtExit wipe(whole);
    const PELLERR status = Decrypt(*workspace.GetContext(), sealed, whole);
    stored = CopyWhatFits(whole, destination);
    return status;
}

} // namespace

int PellSec_ShouldEncryptPacket(const void* packet)
{
    if (packet == nullptr || HeaderOf(packet)[Header::ServiceId] != 0)
        return 0;
    switch (HeaderOf(packet)[Header::Command] & ~ResponseBit) {
    case Command::Status:
    case Command::GetCertificate:
    case Command::KeyAgreement:
    case Command::Ping:
        return 0;
    default:
        return 1;
    }
}

PELLERR PellSec_PrepareSendPacket(HCHANNEL channel, const void* packet, uint32_t length, void* sendBuffer,
                                  uint32_t* newLength)
{
    SecurityCall call("PellSec_PrepareSendPacket", channel);
    call.RequireContext().Require(packet != nullptr, "pPacket == NULL").Require(length >= HeaderSize, "Length < 8");
    call.Require(sendBuffer != nullptr, "pSendBuffer == NULL").Require(newLength != nullptr, "pNewLength == NULL");
    if (call.Refused())
        return call.Status();

    *newLength = 0;
    const std::size_t sealedSize = std::size_t{length} + PELL_SessionIdSize + TagSize;
    if (sealedSize > MaxPacketSize) {
        VQ_LOG(Error, "PellSec_PrepareSendPacket: Packet is too large\n");
        return PELLERR_InvalidSize;
    }

    const auto buffer = wire::AsWritableBytes(sendBuffer, MaxPacketSize);
    const auto rest = buffer.subspan(sealedSize);
    std::fill(rest.begin(), rest.end(), Filler);
    const PELLERR status =
        Encrypt(*call.GetContext(), wire::View(wire::AsBytes(packet, length)), buffer.first(sealedSize));
    if (status == PELLERR_Success)
        *newLength = static_cast<std::uint32_t>(sealedSize);
    return status;
}

PELLERR PellSec_ProcessRecvPacket(HCHANNEL channel, const void* received, uint32_t receivedLength, void* destination,
                                  uint32_t* length)
{
    SecurityCall call("PellSec_ProcessRecvPacket", channel);
    call.RequireContext().Require(received != nullptr, "pPacket == NULL");
    call.Require(destination != nullptr, "pBuffer == NULL").Require(length != nullptr, "pLength == NULL");
    if (call.Refused())
        return call.Status();

    const wire::View packet(wire::AsBytes(received, receivedLength));
    const auto room = wire::AsWritableBytes(destination, *length);
    if (packet.Holds(Header::Payload) && PellSec_ShouldEncryptPacket(received) == 0) {
        *length = CopyWhatFits(packet.All(), room);
        return PELLERR_Success;
    }

    const PELLERR status = Unseal(*channel->Security, packet, room, *length);
    if (status != PELLERR_Success) {
        // The two sides' counters can no longer be trusted to be in step, and only a new agreement mends that.
        channel->bNeedsReset = true;
        *length = 0;
    }
    return status;
}

PELLERR PellSec_GetSessionKey(HCHANNEL channel, void* key, uint32_t* length)
{
    SecurityCall call("PellSec_GetSessionKey", channel);
    if (call.Require(key != nullptr, "pKey == NULL").Require(length != nullptr, "pKeyLength == NULL").Refused())
        return call.Status();

    if (*length < PELL_SessionIdSize) {
        VQ_LOG(Error, "PellSec_GetSessionKey: returning PELLERR_BufferTooSmall\n");
        return PELLERR_BufferTooSmall;
    }
    const Context* const context = call.GetContext();
    if (context == nullptr || !context->HasSession()) {
        VQ_LOG(Info, "PellSec_GetSessionKey: returning PELLERR_NotSupported\n");
        return PELLERR_NotSupported;
    }
    *length = CopyWhatFits(context->sessionId, wire::AsWritableBytes(key, *length));
    return PELLERR_Success;
}
