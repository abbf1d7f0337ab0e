#include "support/ClearChannel.h"

#include <redozuzo/commands/Command.hpp>

using namespace test;
using sim::Packet;

namespace {

constexpr std::uint16_t Code = sim::Processor::InfoCommand;

/// A command with buffers that the test can see, and a timeout of 12 seconds.
struct Probe : OXBY::COMMAND {
    Probe(PELL::Channel* channel, bool check, bool retry)
        : COMMAND(channel, {Code, 12000, check, retry}, request, response)
    {
        NewRequest();
    }

    std::uint8_t request[8];
    std::uint8_t response[24];
};

using Command = ClearChannel;

} // namespace

TEST_F(Command, SendsNothingWithoutAnOpenChannelOrWithANegativeTimeout)
{
    PELL::Channel closed;
    Probe probe(nullptr, true, true);
    EXPECT_EQ(probe.Status(), PELLERR_NotReady);
    EXPECT_FALSE(probe.ExecuteCommand());
    EXPECT_EQ(probe.Status(), PELLERR_InvalidParameter);
    EXPECT_FALSE(probe.ExecuteCommand(&closed, 0));
    EXPECT_EQ(probe.Status(), PELLERR_NotReady);
    EXPECT_FALSE(probe.ExecuteCommand(&channel, -1));
    EXPECT_EQ(probe.Status(), PELLERR_InvalidParameter);
    EXPECT_EQ(driver.writes, 0);
}

TEST_F(Command, ExaminesTheStatusWordOnlyWhenItChecksResponses)
{
    const Log log;
    processor.faults.On(Code).Times(2).Status(7);
    EXPECT_TRUE(Probe(&channel, false, true).ExecuteCommand());

    Probe probe(&channel, true, true);
    EXPECT_FALSE(probe.ExecuteCommand());
    Zarn::ReportFailure("Zarn::Probe", probe);
    EXPECT_THAT(log.Text(), HasSubstr("Zarn::Probe: Command failed (7)\n"));
    EXPECT_TRUE(probe.ExecuteCommand());
}

TEST_F(Command, FinalFailuresAreNotRetried)
{
    const std::pair<Packet (*)(const Packet&), PELLERR> cases[] = {
        {[](const Packet& request) { return request.Refusal(1); }, PELLERR_CommandFailed},
        {[](const Packet& request) { return request.Refusal(Packet::AccessDenied); }, PELLERR_AccessDenied},
        {[](const Packet& request) { return request.Reply(11); }, PELLERR_ProtocolError},
        {[](const Packet& request) { return request.Reply(24).Put16(0, 8); }, PELLERR_ProtocolError}};
    for (const auto& [answer, status] : cases) {
        processor.faults.On(Code).Answer(answer);
        Probe probe(&channel, true, true);
        EXPECT_FALSE(probe.ExecuteCommand());
        EXPECT_EQ(probe.Status(), status);
    }
    EXPECT_THAT(processor.received, SizeIs(std::size(cases)));
}

TEST_F(Command, LeavesNothingOfAnEarlierResponseInItsBuffer)
{
    Probe probe(&channel, true, true);
    processor.faults.On(Code).Rewrite([](Packet& response) { response.Put32(20, 0xFFFFFFFF); });
    processor.faults.On(Code).Truncate(12);
    ASSERT_TRUE(probe.ExecuteCommand());
    EXPECT_EQ(probe.response[23], 0xFF);
    ASSERT_TRUE(probe.ExecuteCommand());
    EXPECT_EQ(probe.response[23], 0);
    EXPECT_EQ(probe.Response().size(), 12U);
}

TEST_F(Command, RetriesOnceAfterAResetAndThenWithItsOwnTimeout)
{
    Prepare();
    processor.faults.On(Code).Times(4).Drop();
    Probe once(&channel, true, false);
    EXPECT_EQ(Timed([&] { EXPECT_FALSE(once.ExecuteCommand()); }), 12s);

    Probe twice(&channel, true, true);
    EXPECT_EQ(Timed([&] { EXPECT_FALSE(twice.ExecuteCommand(30000)); }), 30s + 202ms + 12s);
    EXPECT_EQ(twice.Status(), PELLERR_TryAgain);
    EXPECT_TRUE(twice.ExecuteCommand());
    EXPECT_THAT(processor.Received(Code), SizeIs(5));
}

TEST_F(Command, KeepsTheFirstFailureWhenTheResetFails)
{
    processor.faults.On(Code).Reboot(1h);
    Probe probe(&channel, true, true);
    EXPECT_FALSE(probe.ExecuteCommand());
    EXPECT_EQ(probe.Status(), PELLERR_TryAgain);
    EXPECT_EQ(channel.LastError(), PELLERR_Timeout);
}
