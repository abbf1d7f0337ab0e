#include "support/SecuredChannel.h"

using namespace test;
using sim::Bytes;
using sim::Packet;

namespace {

using EncryptedPacket = SecuredChannel;

/// Makes a response look like one that is never encrypted.
void ForgeClearReply(sim::Transit& transit)
{
    Packet& reply = transit.packets.at(0);
    reply = Packet().Put16(2, reply.Sequence()).Put16(4, 0x8002).Put(24, std::string(32, 'f')).Resize(56);
}

} // namespace

TEST(PacketChoice, EncryptsService0ButForFourCommands)
{
    const struct {
        std::uint16_t command;
        std::uint8_t service;
        int encrypted;
    } cases[] = {
        {0x0002, 0, 0}, {0x8002, 0, 0}, {0x0140, 0, 0}, {0x8141, 0, 0}, {0x0FFF, 0, 0},  {0x0078, 0, 1},
        {0x014A, 0, 1}, {0x0124, 0, 1}, {0x4002, 0, 1}, {0xFFFF, 0, 1}, {0x0078, 17, 0}, {0xFFFF, 18, 0},
    };
    for (const auto& [command, service, encrypted] : cases)
        EXPECT_EQ(PellSec_ShouldEncryptPacket(Packet::Request(command, 8, service).bytes.data()), encrypted) << command;
}

TEST_F(EncryptedPacket, GrowsBy48BytesAndComesBackWhole)
{
    for (const std::size_t size : {8U, 9U, 100U, 4048U}) {
        const Packet request = EchoRequest(size);
        ASSERT_EQ(Exchange(request), PELLERR_Success) << size;
        EXPECT_EQ(processor.receivedOnWire.back().Slice(0, 8),
                  Packet(request).Put16(0, size + 48).Put8(7, 1).Slice(0, 8));
        EXPECT_EQ(processor.received.back().bytes, request.bytes);
        EXPECT_EQ(response.SizeField(), size);
        EXPECT_EQ(response.Slice(8, size - 8), Pattern(size - 8));
    }
    EXPECT_FALSE(WireShows(sim::ToText(Pattern(16))));

    EXPECT_EQ(Exchange(EchoRequest(4049)), PELLERR_InvalidSize);
    EXPECT_EQ(Exchange(EchoRequest().Put16(0, 0x4000 | 40)), PELLERR_Success);
}

TEST_F(EncryptedPacket, ClearPacketsPassBetweenThemWithoutCounting)
{
    const Packet other = Packet::Request(Echo, 16, 17);
    processor.Serve(
        Echo, [](const Packet& request, sim::Connection&) { return request.Reply(); }, 17);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Exchange(), PELLERR_Success);
        EXPECT_EQ(PellPing(handle), PELLERR_Success);
        EXPECT_EQ(Exchange(other), PELLERR_Success);
        EXPECT_EQ(processor.receivedOnWire.back().bytes, other.bytes);
    }
}

TEST_F(EncryptedPacket, TheCounterWrapsWithinItsFourBytes)
{
    security.firstIv = FromHex("0102030405060708feffffff0a0b0c0d");
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(Exchange(), PELLERR_Success);
}

TEST_F(EncryptedPacket, ErrorResponsesAndSmallBuffersKeepTheChannelInStep)
{
    processor.faults.On(Echo).Refuse(Packet::AccessDenied);
    processor.faults.On(sim::Processor::PingCommand).Refuse(Packet::BadRequest);
    EXPECT_EQ(Exchange(), PELLERR_AccessDenied);
    EXPECT_EQ(PellPing(handle), PELLERR_CommandFailed);

    EXPECT_EQ(Exchange(EchoRequest(24), 16), PELLERR_BufferTooSmall);
    EXPECT_EQ(response.Slice(8, 8), Pattern(8));
    EXPECT_EQ(Exchange(EchoRequest(24), 24), PELLERR_Success);
    EXPECT_EQ(PellNeedsReset(handle), 0);
}

TEST_F(EncryptedPacket, ADamagedOneLeavesNothingAndCallsForAReset)
{
    const struct {
        const char* what;
        std::function<void(Packet&)> damage;
        std::uint32_t room;
        PELLERR result;
    } cases[] = {
        {"ciphertext", [](Packet& p) { p.bytes[39] ^= 1; }, 4096, PELLERR_AccessDenied},
        {"tag", [](Packet& p) { p.bytes.back() ^= 1; }, 4096, PELLERR_AccessDenied},
        {"tag, into a small buffer", [](Packet& p) { p.bytes.back() ^= 1; }, 16, PELLERR_AccessDenied},
        {"no room for a tag", [](Packet& p) { p.Resize(23); }, 4096, PELLERR_ProtocolError},
        {"header alone", [](Packet& p) { p.Resize(8); }, 8, PELLERR_ProtocolError},
        {"size field too small", [](Packet& p) { p.Put16(0, 15); }, 16, PELLERR_ProtocolError},
        {"incomplete", [](Packet& p) { p.bytes.pop_back(); }, 4096, PELLERR_ProtocolError},
    };
    for (const auto& [what, damage, room, result] : cases) {
        SCOPED_TRACE(what);
        processor.faults.On(Echo).InTransit([change = damage](sim::Transit& transit) { change(transit.packets[0]); });
        EXPECT_EQ(Exchange(EchoRequest(), room), result);
        EXPECT_THAT(response.bytes, testing::Each(0));
        EXPECT_EQ(Exchange(), PELLERR_BrokenPipe);
        EXPECT_EQ(PellReset(handle), PELLERR_Success);
        EXPECT_EQ(Exchange(), PELLERR_Success);
    }
}

TEST_F(EncryptedPacket, ALostOrReplayedResponseFailsTheNextTag)
{
    processor.faults.On(Echo).Drop();
    EXPECT_EQ(Exchange(), PELLERR_TryAgain);
    EXPECT_EQ(Exchange(), PELLERR_AccessDenied);

    PellSetAutoReset(handle, 1);
    processor.faults.On(Echo).InTransit([](sim::Transit& transit) { transit.packets.push_back(transit.packets[0]); });
    EXPECT_EQ(Exchange(EchoRequest(40)), PELLERR_Success);
    EXPECT_EQ(Exchange(EchoRequest(50)), PELLERR_Success);
    EXPECT_EQ(response.SizeField(), 50);
    EXPECT_THAT(processor.Received(sim::Security::KeyAgreementCommand), SizeIs(3));
}

TEST_F(EncryptedPacket, AClearPacketNeverAnswersOne)
{
    processor.faults.On(sim::Security::LoginCommand).InTransit(ForgeClearReply);
    EXPECT_EQ(Reset(), PELLERR_BrokenPipe);

    ASSERT_EQ(PellReset(handle), PELLERR_Success);
    processor.faults.On(Echo).Times(2).InTransit(ForgeClearReply);
    EXPECT_EQ(Exchange(), PELLERR_ProtocolError);
    ASSERT_EQ(PellReset(handle), PELLERR_Success);
    ASSERT_EQ(PellSend(handle, EchoRequest().bytes.data()), PELLERR_Success);
    EXPECT_EQ(PellRecv(handle, response.bytes.data(), 4096), PELLERR_ProtocolError);

    // One that answers an earlier, clear request is read past as ever.
    ASSERT_EQ(PellReset(handle), PELLERR_Success);
    PellSend(handle, Packet::Request(sim::Processor::PingCommand).Put16(2, 99).bytes.data());
    EXPECT_EQ(Exchange(), PELLERR_Success);
}

TEST_F(EncryptedPacket, AResetMendsTheChannelAfterAReboot)
{
    ASSERT_EQ(Exchange(), PELLERR_Success);
    processor.Reboot(0s);
    EXPECT_EQ(Exchange(), PELLERR_ProtocolError);
    EXPECT_EQ(PellReset(handle), PELLERR_Success);
    EXPECT_EQ(Exchange(), PELLERR_Success);
}

TEST_F(EncryptedPacket, TheExportedStepsCheckWhatTheyAreGiven)
{
    ASSERT_EQ(Reset(), PELLERR_Success);
    const Bytes request = EchoRequest(8).bytes;
    Bytes buffer(4096);
    std::uint32_t length = 1;
    EXPECT_EQ(PellSec_PrepareSendPacket(handle, request.data(), UINT32_MAX, buffer.data(), &length),
              PELLERR_InvalidSize);
    EXPECT_EQ(length, 0U);
    EXPECT_EQ(PellSec_PrepareSendPacket(handle, request.data(), 7, buffer.data(), &length), PELLERR_InvalidSize);
    EXPECT_EQ(PellSec_PrepareSendPacket(handle, request.data(), 8, buffer.data(), &length), PELLERR_Success);
    EXPECT_EQ(Bytes(buffer.begin() + length, buffer.end()), Bytes(4096 - 56, 0xFF));

    const PELL::Channel clear(PELL_Purpose_StatusProbe);
    EXPECT_EQ(PellSec_PrepareSendPacket(clear.Handle(), request.data(), 8, buffer.data(), &length),
              PELLERR_InvalidParameter);
    EXPECT_EQ(PellSec_NegotiateEncryption(nullptr), PELLERR_InvalidParameter);
    EXPECT_EQ(PellSec_ProcessRecvPacket(handle, EchoRequest(5000).bytes.data(), 5000, buffer.data(), &length),
              PELLERR_ProtocolError);
}
