#include "support/SecuredChannel.h"

#include <future>

using namespace test;
using sim::Packet;

namespace {

using SharedSecuredChannel = SecuredChannel;

} // namespace

TEST_F(SharedSecuredChannel, SendsNothingInTheClearWhileAnotherThreadAgreesAKey)
{
    const Packet request = EchoRequest();
    std::vector<std::future<PELLERR>> others;
    processor.faults.On(sim::Security::KeyAgreementCommand).Rewrite([&](Packet&) {
        others.push_back(std::async(std::launch::async, [&] {
            sim::Bytes reply(4096);
            return PellPacketExchange(handle, request.bytes.data(), reply.data(), 4096);
        }));
        others.push_back(std::async(std::launch::async, PellSend, handle, request.bytes.data()));
        others.back().wait_for(50ms); // time enough to get past a lock that did not hold them
    });
    ASSERT_EQ(Reset(), PELLERR_Success);
    for (auto& other : others)
        EXPECT_EQ(other.get(), PELLERR_Success);

    EXPECT_THAT(processor.Received(Echo), SizeIs(2));
    EXPECT_FALSE(WireShows(sim::ToText(Pattern(16))));
    EXPECT_EQ(security.rejected, 0);
}

TEST(SecuredChannels, LogInSideBySideWhileTheCredentialsAreReplaced)
{
    const PELL::Initializer initializer;
    const auto logIn = [] {
        for (int round = 0; round < 5; ++round) {
            EXPECT_EQ(initiate_credentials(sim::Sessions::User, sim::Sessions::Password), PELLERR_Success);
            EXPECT_EQ(PellVerifyCredentials(), PELLERR_Success);
        }
    };
    std::vector<std::future<void>> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(std::async(std::launch::async, logIn));
    threads.clear();

    EXPECT_EQ(processor.sessions.EverOpenedCount(), 20U);
    EXPECT_EQ(processor.sessions.OpenCount(), 0U);
}
