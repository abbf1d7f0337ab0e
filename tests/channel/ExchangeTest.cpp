#include "support/ClearChannel.h"
#include "support/HeapFaults.h"

#include "foundation/Owned.h"

#include <climits>

#include <sys/socket.h>

using namespace test;
using sim::Packet;
using sim::Transit;

namespace {

struct Exchange : ClearChannel {
    PELLERR Ping(std::int32_t timeoutMs = 0)
    {
        return PellPacketExchangeSpecifyTimeout(handle, request.bytes.data(), response, sizeof response, timeoutMs);
    }

    /// Has the next response preceded by some with a foreign sequence number.
    static void PrecedeByStrays(std::size_t count)
    {
        processor.faults.OnAny().InTransit([count](Transit& transit) {
            transit.packets.insert(transit.packets.begin(), count, Packet(transit.packets[0]).Put16(2, 0x7777));
        });
    }

    Packet request = Packet::Request(sim::Processor::PingCommand, 16);
    std::uint8_t response[16]{};
};

using Reset = Exchange;

} // namespace

TEST_F(Exchange, FirstUseOpensANodeAndDrainsWhatWasLeftInIt)
{
    const Log log;
    driver.stale.assign(8, request.Refusal(Packet::AccessDenied));
    EXPECT_EQ(PellNeedsReset(handle), 1);
    EXPECT_EQ(driver.OpenCount(), 0U);

    EXPECT_EQ(Ping(), PELLERR_Success);
    EXPECT_EQ(PellNeedsReset(handle), 0);
    EXPECT_THAT(machine.clock.TakeSleeps(), ElementsAre(1ms, 100ms));
    EXPECT_THAT(log.Text(), HasSubstr("DrainRecvQueue: Drained 8 packet(s)\n"));

    EXPECT_EQ(PellPing(handle), PELLERR_Success);
    EXPECT_EQ(processor.received.back().bytes, FromHex("1000eeffff0f00000000000000000000"));
}

TEST_F(Exchange, WorksOnADriverWithoutPoll)
{
    driver.hasPoll = false;
    processor.faults.OnAny().Delay(21s);
    EXPECT_EQ(Ping(), PELLERR_Success);
}

TEST_F(Exchange, AllocatesNothing)
{
    ASSERT_NE(AllocationsDuring([&] { Prepare(); }), 0U) << "the count misses the simulator's allocations";

    // The simulated processor allocates, so a real socket takes its place, with the response already waiting.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    const owned::Descriptor near(ends[0]);
    const owned::Descriptor far(ends[1]);
    driver.socket = near.Get();

    for (const std::uint32_t size : {16U, 4016U}) {
        request.Resize(size);
        sim::Bytes packet(size);
        ASSERT_EQ(::write(far.Get(), request.Reply(size).bytes.data(), size), size);
        const std::function exchange = [&] {
            EXPECT_TRUE(PellPacketExchange(handle, request.bytes.data(), packet.data(), size) == PELLERR_Success);
        };
        EXPECT_EQ(AllocationsDuring(exchange), 0U) << size;
    }
}

TEST_F(Exchange, ChecksItsArgumentsAndTheSizeField)
{
    EXPECT_EQ(PellPacketExchange(handle, nullptr, response, 16), PELLERR_InvalidParameter);
    EXPECT_EQ(PellPacketExchange(handle, response, nullptr, 16), PELLERR_InvalidParameter);
    EXPECT_EQ(PellPacketExchange(handle, request.bytes.data(), response, 7), PELLERR_InvalidParameter);
    EXPECT_EQ(Ping(-1), PELLERR_InvalidParameter);
    for (const unsigned size : {7U, 0x1001U}) {
        request.Put16(0, size);
        EXPECT_EQ(Ping(), PELLERR_InvalidSize);
    }
    EXPECT_EQ(driver.writes, 0);

    request.Put16(0, 0x4008);
    EXPECT_EQ(Ping(), PELLERR_Success);
    EXPECT_THAT(processor.received.back().bytes, SizeIs(8));
}

TEST_F(Exchange, JudgesTheResponseAndReceiveHandsErrorResponsesOver)
{
    const struct {
        Packet response;
        PELLERR exchange;
        PELLERR receive;
    } cases[] = {
        {request.Refusal(Packet::AccessDenied), PELLERR_AccessDenied, PELLERR_Success},
        {request.Refusal(1), PELLERR_CommandFailed, PELLERR_Success},
        {request.Refusal(Packet::AccessDenied).Resize(11).Put16(0, 12), PELLERR_CommandFailed, PELLERR_Success},
        {request.Reply(20), PELLERR_BufferTooSmall, PELLERR_BufferTooSmall},
        {request.Reply(16).Put16(0, 0x4010), PELLERR_BufferTooSmall, PELLERR_BufferTooSmall},
        {request.Reply(10).Put16(0, 16), PELLERR_ProtocolError, PELLERR_ProtocolError},
        {request.Reply(7), PELLERR_ProtocolError, PELLERR_ProtocolError},
        {request.Reply(8), PELLERR_Success, PELLERR_Success},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(&each - cases);
        processor.faults.OnAny().Times(2).Answer([&](const Packet&) { return each.response; });
        EXPECT_EQ(Ping(), each.exchange);
        EXPECT_EQ(PellSend(handle, request.bytes.data()), PELLERR_Success);
        EXPECT_EQ(PellRecv(handle, response, sizeof response), each.receive);
        EXPECT_EQ(PellNeedsReset(handle), 0);
    }
}

TEST_F(Exchange, ReadsPastTwoStrayResponsesButNotThree)
{
    Prepare();
    PrecedeByStrays(2);
    EXPECT_EQ(Ping(), PELLERR_Success);
    PrecedeByStrays(3);
    EXPECT_EQ(Ping(), PELLERR_ProtocolError);
    EXPECT_EQ(driver.reads, 6);
}

TEST_F(Exchange, WaitsInWholeDeviceWaitsUntilTheTimeoutHasPassed)
{
    Prepare();
    processor.faults.OnAny().Always().Drop();
    const std::pair<std::int32_t, sim::Duration> cases[] = {
        {1, 6s}, {6000, 6s}, {6001, 12s}, {0, 60s}, {INT_MAX, 2147484s}};
    for (const auto& each : cases)
        EXPECT_EQ(Timed([&] { EXPECT_EQ(Ping(each.first), PELLERR_TryAgain); }), each.second) << each.first;
    EXPECT_EQ(Timed([&] { PellPing(handle); }), 180s);
    EXPECT_EQ(PellNeedsReset(handle), 0);
}

TEST_F(Exchange, RepeatsABusyWriteTenTimes)
{
    Prepare();
    driver.writeErrors.assign(10, EBUSY);
    EXPECT_EQ(Ping(), PELLERR_Success);
    EXPECT_EQ(machine.clock.TakeSleeps(), std::vector<sim::Duration>(10, 50ms));

    driver.writeErrors.assign(11, EBUSY);
    EXPECT_EQ(Ping(), PELLERR_Busy);
    EXPECT_EQ(driver.writes, 22);
    EXPECT_EQ(PellNeedsReset(handle), 1);
}

TEST_F(Reset, AShortWriteMarksTheChannelWhichThenRefusesWorkUntilItIsReset)
{
    Prepare();
    driver.shortWrites = 1;
    EXPECT_EQ(PellSend(handle, request.bytes.data()), PELLERR_BrokenPipe);
    std::uint32_t length = sizeof response;
    EXPECT_EQ(Ping(), PELLERR_BrokenPipe);
    EXPECT_EQ(PellGetSessionKey(handle, response, &length), PELLERR_BrokenPipe);
    PellSetAutoReset(handle, 1);
    EXPECT_EQ(PellSend(handle, request.bytes.data()), PELLERR_BrokenPipe);
    EXPECT_EQ(PellRecv(handle, response, sizeof response), PELLERR_BrokenPipe);
    EXPECT_EQ(driver.writes, 1);

    EXPECT_EQ(PellReset(handle), PELLERR_Success);
    EXPECT_THAT(machine.clock.TakeSleeps(), ElementsAre(100ms, 1ms, 1ms, 100ms));
    EXPECT_EQ(PellReset(handle), PELLERR_Success);
    EXPECT_THAT(machine.clock.TakeSleeps(), IsEmpty());
    EXPECT_EQ(Ping(), PELLERR_Success);
    EXPECT_EQ(PellGetSessionKey(handle, response, &length), PELLERR_NotSupported);
}

TEST_F(Reset, AutomaticResetRepeatsAnExchangeOnceIfItsFailureMarkedTheChannel)
{
    Prepare();
    PellSetAutoReset(handle, 1);
    driver.readErrors = {EIO};
    EXPECT_EQ(Ping(), PELLERR_Success);
    EXPECT_EQ(driver.writes, 2);

    driver.writeErrors = {EIO, EIO};
    EXPECT_EQ(Ping(), PELLERR_BrokenPipe);
    EXPECT_EQ(driver.writes, 4);

    processor.faults.OnAny().Drop();
    EXPECT_EQ(Ping(), PELLERR_TryAgain);
    EXPECT_EQ(driver.writes, 5);
}

TEST_F(Reset, TakesItsOwnNodeAgainWhenNoOtherIsFree)
{
    driver.heldElsewhere = driver.nodes;
    EXPECT_EQ(Ping(), PELLERR_NotFound);
    EXPECT_THAT(machine.clock.TakeSleeps(), ElementsAre(2s, 2s, 2s, 2s));

    driver.heldElsewhere.erase(5);
    Prepare();
    EXPECT_EQ(PellResetSpecial(handle, 1), PELLERR_Success);
    EXPECT_THAT(machine.clock.TakeSleeps(), ElementsAre(100ms, 2s, 2s, 2s, 2s, 1ms, 1ms, 100ms));
    EXPECT_EQ(driver.OpenCount(), 1U);
}

TEST_F(Reset, VerifyingOutlastsAShortRebootAndGivesUpAfterTheLimit)
{
    processor.Reboot(100s);
    EXPECT_EQ(PellResetAndVerify(handle, 200), PELLERR_Success);

    processor.Reboot(1h);
    const auto took = Timed([&] { EXPECT_EQ(PellResetAndVerify(handle, 0), PELLERR_Timeout); });
    EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(took), 180s);

    driver.accessDenied = true;
    EXPECT_LT(Timed([&] { EXPECT_EQ(PellResetAndVerify(handle, 0), PELLERR_AccessDenied); }), 1s);
}

TEST(WithoutDriver, TheFirstUseSaysSoAtOnce)
{
    driver.nodes.clear();
    const PELL::Initializer initializer;
    const PELL::Channel channel(PELL_Purpose_StatusProbe);
    EXPECT_EQ(PellPing(channel.Handle()), PELLERR_NoDevice);
    EXPECT_EQ(PellResetAndVerify(channel.Handle(), 0), PELLERR_NoDevice);
    EXPECT_EQ(machine.clock.Now(), 0s);
}

TEST_F(Reset, TheInitCallbackMayUseItsChannelButNotResetIt)
{
    int calls = 0;
    const auto callback = [](HCHANNEL own, void* context) {
        ++*static_cast<int*>(context);
        std::uint8_t key[32];
        std::uint32_t length = sizeof key;
        EXPECT_EQ(PellReset(own), PELLERR_InvalidParameter);
        EXPECT_EQ(PellGetSessionKey(own, key, &length), PELLERR_NotReady);
        return PellPing(own);
    };
    PellSetInitCallback(handle, callback, &calls);
    EXPECT_EQ(Ping(), PELLERR_Success);
    driver.shortWrites = 1;
    EXPECT_EQ(Ping(), PELLERR_BrokenPipe);
    EXPECT_EQ(PellReset(handle), PELLERR_Success);
    EXPECT_EQ(calls, 2);
}

TEST_F(Reset, AFailedPreparationLeavesNoNodeOpen)
{
    const std::pair<PELLINITCALLBACK, PELLERR> cases[] = {
        {[](HCHANNEL, void*) { return PELLERR_Timeout; }, PELLERR_BrokenPipe},
        {[](HCHANNEL, void*) { return PELLERR_AccessDenied; }, PELLERR_AccessDenied}};
    for (const auto& [callback, expected] : cases) {
        PellSetInitCallback(handle, callback, nullptr);
        EXPECT_EQ(Ping(), expected);
        EXPECT_EQ(driver.OpenCount(), 0U);
    }
    PellSetInitCallback(
        handle, [](HCHANNEL, void*) -> PELLERR { throw std::bad_alloc(); }, nullptr);
    EXPECT_THROW(Ping(), std::bad_alloc);
    EXPECT_EQ(driver.OpenCount(), 0U);

    PellSetInitCallback(handle, nullptr, nullptr);
    EXPECT_EQ(PellReset(handle), PELLERR_Success);
}
