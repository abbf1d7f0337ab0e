#include "support/ReadyChannel.h"

#include <redozuzo/commands/Reset.hpp>
#include <redozuzo/commands/Scripting.h>
#include <redozuzo/commands/Status.hpp>

#include <cerrno>
#include <functional>
#include <optional>
#include <span>

namespace {

using namespace test;
using OXBY::CMD::HostReset;
using OXBY::CMD::Reset;

constexpr auto PingCommand = sim::Processor::PingCommand;
constexpr auto ClosingANode = 1s;

/// The pauses of whole seconds since the last call, which leaves out those of preparing a channel.
std::vector<sim::Duration> TakeLongSleeps()
{
    auto sleeps = machine.clock.TakeSleeps();
    std::erase_if(sleeps, [](sim::Duration sleep) { return sleep < 1s; });
    return sleeps;
}

TEST(Reset, SendsAtMostSevenCharactersOfItsWord)
{
    EXPECT_TRUE(Zarn::Reset(nullptr, Reset::Magic_Users));
    EXPECT_THAT(processor.resets.performed, ElementsAre(REDOZUZO_RESET_WORD_USERS));

    EXPECT_FALSE(Zarn::Reset(nullptr, "123456789"));
    EXPECT_FALSE(Zarn::Reset(nullptr, nullptr));
    const auto requests = processor.Received(sim::Resets::Command);
    EXPECT_EQ(requests.at(1).Slice(8, 16), FromHex("3132333435363700"));
    EXPECT_EQ(requests.at(2).Slice(8, 16), sim::Bytes(8));
    EXPECT_EQ(driver.OpenCount(), 0U);
}

TEST(Reset, ARebootIsWaitedForOnlyWhenAskedAndAccepted)
{
    ReadyChannel channel;
    processor.faults.On(sim::Resets::Command).Status(1);
    EXPECT_FALSE(Zarn::Reboot(&channel, true));
    EXPECT_TRUE(Zarn::Reboot(&channel, false));
    EXPECT_TRUE(processor.IsDown());
    EXPECT_THAT(TakeLongSleeps(), IsEmpty());
}

TEST(Reset, ARebootEndsWithThreePingsOnANewChannel)
{
    ReadyChannel channel;
    const Log log;
    ASSERT_TRUE(Zarn::Reboot(&channel, true));

    EXPECT_THAT(TakeLongSleeps(), ElementsAre(ClosingANode, 45s, 1s, 1s, 3s, 1s, 3s, 1s));
    EXPECT_THAT(log.Text(), HasSubstr("Zarn::VerifyFirmwareIsAlive: Create\n"));
    EXPECT_THAT(processor.Received(PingCommand), SizeIs(3));
    EXPECT_EQ(PellPing(channel.Handle()), PELLERR_Success);
}

TEST(Reset, ARebootWaitsForFirmwareThatIsSlowToStart)
{
    processor.faults
        .When([](const sim::Packet&) { return !processor.resets.performed.empty() && machine.clock.Now() < 100s; })
        .Always()
        .Refuse(sim::Packet::BadRequest);
    EXPECT_TRUE(Zarn::Reboot(nullptr, true));
    EXPECT_THAT(machine.clock.Now(), testing::AllOf(testing::Gt(108s), testing::Lt(114s)));
    EXPECT_EQ(driver.OpenCount(), 0U);
}

TEST(Reset, AFailedPingStartsOverWithAReset)
{
    ReadyChannel channel;
    processor.faults.On(PingCommand).After(2).Refuse(sim::Packet::BadRequest);
    driver.openAttempts.clear();

    EXPECT_TRUE(Zarn::VerifyFirmwareIsAlive(&channel, 60));
    EXPECT_THAT(processor.Received(PingCommand), SizeIs(6));
    EXPECT_THAT(TakeLongSleeps(), ElementsAre(1s, 1s, 3s, 1s, 3s, 1s, 1s, 1s, 3s, 1s, 3s, 1s));
    EXPECT_THAT(driver.openAttempts, Not(IsEmpty()));
}

TEST(Reset, TheWaitEndsOnlyWithItsTimeLimit)
{
    ReadyChannel channel;
    EXPECT_EQ(Timed([&] { EXPECT_FALSE(Zarn::VerifyFirmwareIsAlive(&channel, 0)); }), 0s);
    EXPECT_FALSE(Zarn::WaitForRebootToComplete(nullptr, 180));

    driver.accessDenied = true;
    for (const auto& [asked, allowed] : {std::pair{10, 60s}, {180, 180s}}) {
        const auto time =
            Timed([&, seconds = asked] { EXPECT_FALSE(Zarn::WaitForRebootToComplete(&channel, seconds)); });
        EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(time), ClosingANode + allowed);
    }
    EXPECT_EQ(channel.LastError(), PELLERR_AccessDenied);
}

/// Whatever holds a step up, the wait on the caller's channel keeps its limit.
TEST(Reset, TheWaitKeepsItsLimitWhateverHoldsItUp)
{
    const struct {
        int seconds;
        std::function<void()> beforeOpening;
        std::function<void()> afterOpening;
    } cases[] = {
        {3, [] {}, [] {}}, // too short for three pings
        {20, [] {}, [] { driver.heldElsewhere = driver.nodes; }},
        {135, [] { driver.heldElsewhere.clear(), driver.hasPoll = false; }, [] { processor.Reboot(24h); }},
    };
    for (const auto& each : cases) {
        each.beforeOpening();
        ReadyChannel channel;
        each.afterOpening();
        const std::chrono::seconds limit(each.seconds);
        const auto time = Timed([&] { EXPECT_FALSE(Zarn::VerifyFirmwareIsAlive(&channel, each.seconds)); });
        EXPECT_THAT(time, testing::AllOf(testing::Ge(limit), testing::Lt(limit + 500ms))) << each.seconds;
    }
}

/// A node that keeps refusing writes as busy holds no step past the limit, and is sent nothing once the time is up.
TEST(Reset, ABusyNodeHoldsTheWaitUpNoLongerThanItsLimit)
{
    ReadyChannel channel;
    driver.writeErrors.assign(1000, EBUSY);
    for (const int seconds : {7, 12}) {
        const std::chrono::seconds limit(seconds);
        const auto time = Timed([&] { EXPECT_FALSE(Zarn::VerifyFirmwareIsAlive(&channel, seconds)); });
        // Closing a node that could not be prepared takes a millisecond.
        EXPECT_THAT(time, testing::AllOf(testing::Ge(limit), testing::Le(limit + 1ms))) << seconds;
    }
}

/// Until the processor's generation is known, each reset asks for it on a channel of its own, which it then closes.
TEST(Reset, AWaitOnItsOwnChannelKeepsItsLimitFromTheStart)
{
    processor.Reboot(24h);
    const auto time = Timed([] { EXPECT_FALSE(Zarn::VerifyFirmwareIsAlive(nullptr, 60)); });
    EXPECT_THAT(time, testing::AllOf(testing::Ge(60s), testing::Lt(60s + 2 * ClosingANode + 500ms)));
}

/// A reboot over a clear channel, or over a secured one with a session. The credentials stay while the library is
/// initialised, and the processor's generation is known, as it is once any channel has been used.
class RebootWait : public testing::TestWithParam<bool> {
protected:
    RebootWait()
    {
        if (GetParam())
            initiate_credentials(sim::Sessions::User, sim::Sessions::Password);
        else
            processor.identity.generation = 4;
        Zarn::GetGeneration(nullptr);
    }

    /// Lets a processor that is still down come back.
    static void AwaitProcessor()
    {
        while (processor.IsDown())
            machine.clock.Advance(1s);
    }

    const PELL::Initializer initializer;
};

INSTANTIATE_TEST_SUITE_P(, RebootWait, testing::Bool(),
                         [](const auto& each) { return each.param ? "Secured" : "Clear"; });

/// Closing the channel before the wait takes a second of its own, and a channel that the reboot opened for itself is
/// closed at the end.
TEST_P(RebootWait, EndsSoonAfterTheProcessorIsBackOrAtItsLimit)
{
    const struct {
        sim::Duration silence;
        bool back;
        sim::Duration least;
        sim::Duration most;
    } cases[] = {{30s, true, 45s, 60s}, {50s, true, 50s, 65s}, {70s, true, 70s, 100s}, {24h, false, 180s, 181500ms}};
    for (const auto& each : cases) {
        processor.resets.downtime = each.silence;
        for (const bool own : {false, true}) {
            std::optional<ReadyChannel> channel;
            if (!own)
                channel.emplace();
            const auto time = Timed([&] { EXPECT_EQ(Zarn::Reboot(own ? nullptr : &*channel, true), each.back); });
            const sim::Duration ownClose = own ? ClosingANode : 0s;
            EXPECT_THAT(time, testing::AllOf(testing::Ge(each.least), testing::Lt(each.most + ownClose)))
                << each.silence.count() << (own ? " on its own channel" : " on the caller's");
            if (channel) {
                EXPECT_LT(Timed([&] { channel.reset(); }), 2s);
            }
            AwaitProcessor();
        }
    }
    EXPECT_EQ(processor.sessions.EverOpenedCount(), GetParam() ? 15U : 0U);
}

/// A session that the last reset opened holds up nothing when its processor has gone silent again.
TEST_P(RebootWait, GivesUpASessionThatItCouldNotUse)
{
    processor.faults
        .When([](const sim::Packet& request) {
            return request.Command() == PingCommand ||
                   (request.Command() == sim::Security::LoginCommand && request.U32(8) == 1);
        })
        .Always()
        .Drop();
    const auto time = Timed([] { EXPECT_FALSE(Zarn::Reboot(nullptr, true)); });
    EXPECT_THAT(time, testing::AllOf(testing::Ge(180s), testing::Lt(181500ms + ClosingANode)));
}

/// A wait that runs out: its limit, what the processor does meanwhile, and how many pings reach it.
struct RunningOut {
    const char* when;
    int seconds;
    std::function<void()> fault;
    std::size_t pings;
};

/// Runs each wait out on a channel of the caller's. Afterwards the processor goes on answering, or falls silent for
/// good; either way the caller's next ping takes no answer that was meant for the wait. A channel that is `marked`
/// needs a reset and is of use after one; any other is as it was. A secured one is logged out at close.
void ExpectNoAnswerLeftOver(std::span<const RunningOut> cases, bool marked, bool secured)
{
    for (const RunningOut& each : cases) {
        for (const bool silent : {false, true}) {
            std::optional<ReadyChannel> channel(std::in_place);
            const HCHANNEL handle = channel->Handle();
            const int writes = driver.writes;
            each.fault();
            EXPECT_FALSE(Zarn::VerifyFirmwareIsAlive(&*channel, each.seconds)) << each.when;
            processor.faults.Clear();
            driver.heldElsewhere.clear();
            if (each.seconds == 0) {
                EXPECT_EQ(driver.writes, writes);
            }
            EXPECT_THAT(processor.Received(PingCommand), SizeIs(each.pings)) << each.when;
            EXPECT_EQ(PellNeedsReset(handle), marked ? 1 : 0) << each.when;

            if (silent) {
                // With automatic reset on, a marked channel is reset first: whatever is still to come reaches a node
                // that it no longer holds, and a secured channel's preparation finds no processor.
                processor.faults.OnAny().Always().Drop();
                EXPECT_EQ(PellSetAutoReset(handle, 1), PELLERR_Success);
                EXPECT_EQ(PellPing(handle), marked && secured ? PELLERR_BrokenPipe : PELLERR_TryAgain)
                    << each.when << ", silent";
                channel.reset();
            } else {
                if (marked) {
                    EXPECT_EQ(PellPing(handle), PELLERR_BrokenPipe) << each.when;
                    EXPECT_EQ(PellReset(handle), PELLERR_Success) << each.when;
                }
                EXPECT_EQ(PellPing(handle), PELLERR_Success) << each.when;
                const std::size_t open = processor.sessions.OpenCount();
                channel.reset();
                EXPECT_EQ(processor.sessions.OpenCount(), secured ? open - 1 : 0U) << each.when;
            }
            processor.faults.Clear();
        }
    }
}

/// Time that runs out says nothing of a processor that still answers. When no request was sent, or the last one was
/// answered, the channel stays as it was, and nothing is sent once the time is up.
TEST_P(RebootWait, LeavesTheChannelOfAProcessorThatAnswersAsItWas)
{
    const RunningOut cases[] = {
        {"with no step", 0, [] {}, 0},
        {"before the first ping", 1, [] {}, 0},
        {"in the pause before the second", 5, [] {}, 1},
        {"in the pause before the third", 7, [] {}, 2},
        {"after a reset that followed an unanswered ping", 9, [] { processor.faults.On(PingCommand).Drop(); }, 1},
        {"in a pause after an unanswered ping and an answered one", 12, [] { processor.faults.On(PingCommand).Drop(); },
         2},
    };
    ExpectNoAnswerLeftOver(cases, false, GetParam());
}

/// Where the answer to the last request has not come, it may still come, and the channel's next exchange would take it
/// for its own.
TEST_P(RebootWait, NeedsAResetWhileAnAnswerMayStillCome)
{
    const RunningOut cases[] = {
        {"in a receive that the limit cut short", 3, [] { processor.faults.On(PingCommand).Delay(3s); }, 1},
        {"after a receive that ran out of patience", 8, [] { processor.faults.On(PingCommand).Delay(7s); }, 1},
        {"after a ping that is never answered", 8, [] { processor.faults.On(PingCommand).Drop(); }, 1},
        // No other node is free, so each reset opens the same one again, where the first ping's answer, 20 s late,
        // could still arrive. The ping after the second reset is answered. This simulator drops what is on its way
        // to a node that closes, so the mark is what shows it.
        {"on the only free node, which each reset opens again", 26,
         [] {
             processor.faults.On(PingCommand).Delay(20s);
             driver.heldElsewhere = driver.nodes;
             driver.heldElsewhere.erase(driver.openAttempts.back());
         },
         2},
        // A stray packet comes before the second ping's answer, both just as the time runs out, so the receive that
        // would read the answer cannot wait at all.
        {"in a receive that could not wait", 6,
         [] {
             processor.faults.On(PingCommand).After(1).InTransit([](sim::Transit& transit) {
                 transit.packets.insert(transit.packets.begin(), sim::Packet(transit.packets[0]).Put16(2, 0x7777));
                 transit.delay = 800ms;
             });
         },
         2},
    };
    ExpectNoAnswerLeftOver(cases, true, GetParam());
}

/// A clear channel that the wait left without a node has no answer to come, and its next exchange opens a node. A
/// secured one needs a reset first, since the processor may have taken its session down.
TEST_P(RebootWait, MarksAChannelLeftWithoutANodeOnlyWhenSecured)
{
    ReadyChannel channel;
    processor.faults.On(PingCommand).InTransit([](sim::Transit& transit) {
        transit.packets.clear();
        driver.heldElsewhere = driver.nodes;
    });
    EXPECT_FALSE(Zarn::VerifyFirmwareIsAlive(&channel, 12));
    EXPECT_EQ(driver.OpenCount(), 0U);
    driver.heldElsewhere.clear();
    if (GetParam()) {
        EXPECT_EQ(PellPing(channel.Handle()), PELLERR_BrokenPipe);
        EXPECT_EQ(PellReset(channel.Handle()), PELLERR_Success);
    }
    EXPECT_EQ(PellPing(channel.Handle()), PELLERR_Success);
}

/// A secured channel that the wait opened for itself is closed once the time is up, and still ends the session that it
/// opened on a processor that answers.
TEST(Reset, AWaitOnItsOwnChannelEndsItsSessionWhenTheTimeIsUp)
{
    const PELL::Initializer initializer;
    initiate_credentials(sim::Sessions::User, sim::Sessions::Password);
    Zarn::GetGeneration(nullptr);
    for (const int seconds : {1, 5}) {
        const std::size_t opened = processor.sessions.EverOpenedCount();
        EXPECT_FALSE(Zarn::VerifyFirmwareIsAlive(nullptr, seconds));
        EXPECT_EQ(processor.sessions.EverOpenedCount(), opened + 1) << seconds;
        EXPECT_EQ(processor.sessions.OpenCount(), 0U) << seconds;
    }
}

/// A secured channel needs a reset after the reboot, and a clear one does not.
TEST_P(RebootWait, WithoutWaitingSendsNothingMore)
{
    processor.resets.downtime = 24h;
    EXPECT_LT(Timed([] { EXPECT_TRUE(Zarn::Reboot(nullptr, false)); }), 3s);
    AwaitProcessor();
    EXPECT_LT(Timed([] { EXPECT_TRUE(Zarn::Reset(nullptr, Reset::Magic_Reboot)); }), 3s);
    AwaitProcessor();

    std::optional<ReadyChannel> channel(std::in_place);
    EXPECT_TRUE(Zarn::Reboot(&*channel, false));
    const int writes = driver.writes;
    EXPECT_LT(Timed([&] { channel.reset(); }), 2s);
    EXPECT_EQ(driver.writes, writes);

    AwaitProcessor();
    ReadyChannel kept;
    EXPECT_TRUE(Zarn::Reboot(&kept, false));
    AwaitProcessor();
    EXPECT_EQ(PellPing(kept.Handle()), GetParam() ? PELLERR_BrokenPipe : PELLERR_Success);
    EXPECT_EQ(PellReset(kept.Handle()), PELLERR_Success);
    EXPECT_EQ(PellPing(kept.Handle()), PELLERR_Success);
}

TEST(Reset, TheHostResetModeIsStoredOnlyFromAWholeResponse)
{
    auto mode = HostReset::None;
    EXPECT_TRUE(Zarn::SetHostResetMode(nullptr, HostReset::Warm, nullptr));
    EXPECT_EQ(processor.resets.hostMode, HostReset::Warm);

    processor.faults.On(sim::Resets::HostCommand).Rewrite([](sim::Packet& reply) { reply.Put32(12, HostReset::Cold); });
    EXPECT_TRUE(Zarn::SetHostResetMode(nullptr, HostReset::Warm, &mode));
    EXPECT_EQ(mode, HostReset::Cold);

    EXPECT_FALSE(Zarn::SetHostResetMode(nullptr, HostReset::ResetMode{123456}, &mode));
    processor.faults.On(sim::Resets::HostCommand).Truncate(15);
    EXPECT_FALSE(Zarn::SetHostResetMode(nullptr, HostReset::Warm, &mode));
    EXPECT_EQ(mode, HostReset::Cold);
}

} // namespace
