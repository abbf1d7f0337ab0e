#include "support/ClearChannel.h"

#include "channel/ChannelRecord.h"

using namespace test;

namespace {

/// The results of every call that takes a handle.
std::vector<PELLERR> CallEverything(HCHANNEL handle)
{
    std::uint8_t packet[32] = {8};
    std::uint32_t value = 32;
    return {PellPacketExchange(handle, packet, packet, 8),
            PellSend(handle, packet),
            PellRecv(handle, packet, 8),
            PellPing(handle),
            PellReset(handle),
            PellResetAndVerify(handle, 1),
            static_cast<PELLERR>(PellNeedsReset(handle)),
            PellGetSessionKey(handle, packet, &value),
            PellGetRecvTimeout(handle, &value),
            PellSetRecvTimeout(handle, 1),
            PellGetAutoReset(handle, &value),
            PellSetAutoReset(handle, 1),
            PellSetInitCallback(handle, nullptr, nullptr)};
}

HCHANNEL OpenChannel()
{
    HCHANNEL handle = nullptr;
    EXPECT_EQ(PellCreateSpecial(&handle, PELL_Purpose_StatusProbe), PELLERR_Success);
    EXPECT_EQ(PellPing(handle), PELLERR_Success);
    return handle;
}

using Settings = ClearChannel;
using Wrapper = ClearChannel;

} // namespace

TEST(Lifecycle, CallsNeedTheModuleAndARealHandle)
{
    HCHANNEL handle = nullptr;
    PellTerminate();
    EXPECT_EQ(PellCreate(&handle), PELLERR_NotReady);
    EXPECT_EQ(PellSetDefaultRecvTimeout(1), PELLERR_NotReady);
    EXPECT_THAT(CallEverything(nullptr), testing::Each(PELLERR_NotReady));

    PellInitialize(nullptr);
    std::uint64_t foreign[64] = {0x16E616843};
    EXPECT_EQ(PellCreate(nullptr), PELLERR_InvalidParameter);
    for (const HCHANNEL bad : {HCHANNEL(), reinterpret_cast<HCHANNEL>(foreign)}) {
        EXPECT_THAT(CallEverything(bad), testing::Each(PELLERR_InvalidParameter));
        EXPECT_EQ(PellClose(bad), PELLERR_InvalidParameter);
    }
    PellTerminate();
    EXPECT_EQ(PellCreate(&handle), PELLERR_NotReady);
}

TEST(Lifecycle, TheLastTerminateClosesWhatIsLeftAndAClosedHandleIsRefused)
{
    PellInitialize(nullptr);
    PellInitialize(nullptr);
    const HCHANNEL handles[] = {OpenChannel(), OpenChannel(), OpenChannel()};
    EXPECT_EQ(PellClose(handles[1]), PELLERR_Success);
    EXPECT_EQ(PellClose(handles[1]), PELLERR_InvalidParameter);
    PellTerminate();
    EXPECT_EQ(driver.OpenCount(), 2U);

    machine.clock.TakeSleeps();
    PellTerminate();
    EXPECT_THAT(machine.clock.TakeSleeps(), ElementsAre(1ms, 1s, 1ms, 1s));
    EXPECT_EQ(driver.OpenCount(), 0U);
    EXPECT_EQ(PellClose(handles[0]), PELLERR_InvalidParameter);
}

TEST_F(Settings, ChannelsTakeTheDefaultTimeoutWhenMadeOrAsked)
{
    std::uint32_t value = 0;
    EXPECT_EQ(PellSetDefaultRecvTimeout(0), PELLERR_InvalidParameter);
    EXPECT_EQ(PellSetRecvTimeout(handle, -1), PELLERR_InvalidParameter);
    EXPECT_EQ(PellGetRecvTimeout(handle, nullptr), PELLERR_InvalidParameter);
    EXPECT_EQ(PellSetDefaultRecvTimeout(5000), PELLERR_Success);
    PellGetDefaultRecvTimeout(&value);
    EXPECT_EQ(value, 5000U);
    PellGetRecvTimeout(handle, &value);
    EXPECT_EQ(value, 60000U);
    PellSetRecvTimeout(handle, 0);
    PellGetRecvTimeout(handle, &value);
    EXPECT_EQ(value, 5000U);

    PellSetAutoReset(handle, 7);
    PellGetAutoReset(handle, &value);
    EXPECT_EQ(value, 7U);
}

TEST_F(Settings, DeviceStatusesAreTranslatedAndSomeMarkOrCloseTheChannel)
{
    const PELLERR expected[] = {0, 19, 19, 12, 5, 22, 22, 12, 12, 12, 12, 22, 2,   2, 12, 12, 12, 12, 12, 5, 16, 11,
                                5, 5,  13, 32, 5, 5,  5,  5,  5,  95, 5,  5,  110, 5, 32, 5,  32, 22, 5,  5, 5};
    EXPECT_EQ(PELL::CiStatusToSystemErrorCode(*handle, DvxCiErrNoDevices), PELLERR_NoDevice);
    EXPECT_FALSE(handle->bNeedsReset);

    for (std::size_t status = 0; status < std::size(expected); ++status) {
        Prepare();
        const bool closes = status == 1 || status == 25;
        EXPECT_EQ(PELL::CiStatusToSystemErrorCode(*handle, status), expected[status]) << status;
        EXPECT_EQ(handle->bNeedsReset, closes || status == 20 || status == 36 || status == 38) << status;
        EXPECT_EQ(driver.OpenCount(), closes ? 0U : 1U) << status;
    }
}

TEST_F(Wrapper, StampsSequenceNumbersAndSkipsTheTwoReservedOnes)
{
    processor.keepRequests = false;
    sim::Packet ping = sim::Packet::Request(sim::Processor::PingCommand);
    std::uint8_t response[16];
    for (unsigned drawn = 0; drawn < 0x10000; ++drawn) {
        ASSERT_EQ(channel.PacketExchange(ping.bytes.data(), response, sizeof response, 0), PELLERR_Success);
        ASSERT_EQ(ping.Sequence(), drawn % 0xFFFE + 1);
    }
}

TEST_F(Wrapper, ClosesOnlyWhatItOwns)
{
    {
        PELL::Channel borrower(handle);
        EXPECT_EQ(borrower.Close(), PELLERR_NotSupported);
        EXPECT_EQ(borrower.Create(PELL_Purpose_General), PELLERR_NotSupported);
        EXPECT_EQ(borrower.LastError(), PELLERR_NotSupported);
    }
    EXPECT_EQ(PellPing(handle), PELLERR_Success);
    EXPECT_EQ(channel.Close(), PELLERR_Success);
    EXPECT_EQ(channel.Close(), PELLERR_Success);
    EXPECT_EQ(driver.OpenCount(), 0U);
}

TEST(Packet, ClearsThePayloadThatItsSizeFieldNames)
{
    for (const auto& [size, cleared] : {std::pair{3, 0}, {8, 0}, {16, 8}, {200, 12}}) {
        sim::Bytes bytes(20, 0xAA);
        bytes[0] = static_cast<std::uint8_t>(size);
        bytes[1] = 0;
        PELL::PACKET(bytes).ClearPayload();
        EXPECT_EQ(std::count(bytes.begin() + 8, bytes.begin() + 8 + cleared, 0), cleared);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0xAA), 18 - cleared);
    }
}
