#include "support/ClearChannel.h"

#include <future>
#include <thread>

using namespace test;

namespace {

template <class Work>
void OnThreads(int count, Work work)
{
    std::vector<std::jthread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back(work, i);
}

using SharedChannel = ClearChannel;

} // namespace

TEST(Module, InitializeWaitsForAnotherThreadsFirstStartAndLastStop)
{
    std::future<void> other;
    const auto initializeMeanwhile = [&] {
        other = std::async(std::launch::async, PellInitialize, nullptr);
        EXPECT_EQ(other.wait_for(50ms), std::future_status::timeout);
    };
    driver.interruption = initializeMeanwhile;
    PellInitialize(nullptr);
    other.get();
    PellTerminate();

    HCHANNEL leftOpen = nullptr;
    PellCreateSpecial(&leftOpen, PELL_Purpose_StatusProbe);
    ASSERT_EQ(PellPing(leftOpen), PELLERR_Success);
    driver.interruption = initializeMeanwhile;
    PellTerminate();
    other.get();
    EXPECT_EQ(PellPing(PELL::Channel(PELL_Purpose_StatusProbe).Handle()), PELLERR_Success);
    PellTerminate();
}

TEST(Module, IsWholeForEveryThreadThatHoldsIt)
{
    OnThreads(6, [](int) {
        for (int round = 0; round < 300; ++round) {
            const PELL::Initializer initializer;
            const PELL::Channel channel(PELL_Purpose_StatusProbe);
            ASSERT_EQ(PellPing(channel.Handle()), PELLERR_Success);
        }
    });
    EXPECT_EQ(driver.OpenCount(), 0U);
}

TEST_F(SharedChannel, GivesEachThreadItsOwnResponses)
{
    OnThreads(4, [&](int thread) {
        PELL::Channel borrowed(handle);
        sim::Packet request = sim::Packet::Request(sim::Processor::PingCommand);
        sim::Packet response{sim::Bytes(16)};
        for (int round = 0; round < 300; ++round) {
            ASSERT_EQ(thread == 0 ? PellResetSpecial(handle, 1) : PELLERR_Success, PELLERR_Success);
            ASSERT_EQ(borrowed.PacketExchange(request.bytes.data(), response.bytes.data(), 16, 0), PELLERR_Success);
            ASSERT_EQ(response.Sequence(), request.Sequence());
        }
    });
}

TEST_F(SharedChannel, KeepsOtherThreadsWaitingWhileOneThreadPreparesIt)
{
    static std::vector<std::future<PELLERR>> s_Others;
    const auto callback = [](HCHANNEL own, void*) {
        s_Others.push_back(std::async(std::launch::async, PellPing, own));
        s_Others.push_back(std::async(std::launch::async, PellReset, own));
        s_Others.push_back(std::async(std::launch::async, [own] {
            std::uint8_t key[32];
            std::uint32_t length = sizeof key;
            return PellGetSessionKey(own, key, &length);
        }));
        for (const auto& other : s_Others)
            EXPECT_EQ(other.wait_for(20ms), std::future_status::timeout);
        return PELLERR_Success;
    };
    PellSetInitCallback(handle, callback, nullptr);
    ASSERT_EQ(PellReset(handle), PELLERR_Success);

    EXPECT_EQ(s_Others[0].get(), PELLERR_Success);
    EXPECT_EQ(s_Others[1].get(), PELLERR_Success);
    EXPECT_EQ(s_Others[2].get(), PELLERR_NotSupported);
}
