#include "simulator/SoftwareTpm.h"
#include "support/Tokens.h"
#include "vnic/tokenstore/TPMCache.h"

#include <latch>
#include <thread>

namespace {

using namespace test::tokens;
using namespace Zarn::VNIC;

constexpr int ThreadCount = 8;

template <class Action>
void AllAtOnce(Action action)
{
    std::latch start(ThreadCount);
    std::vector<std::jthread> threads;
    for (int number = 0; number < ThreadCount; ++number) {
        threads.emplace_back([&, number] {
            start.arrive_and_wait();
            action(number);
        });
    }
}

TEST(TpmCache, IsMadeOnceAndKeepsItsHandle)
{
    TPMCache* seen[ThreadCount] = {};
    AllAtOnce([&](int number) {
        seen[number] = TPMCache::GetInstance();
        EXPECT_FALSE(seen[number]->IsNvHandleCached());
        EXPECT_EQ(seen[number]->GetNvHandle().value, 0x40000007U);
    });
    ASSERT_THAT(seen, testing::Each(TPMCache::GetInstance()));

    seen[0]->SetNvHandle({.value = 0x01000001});
    EXPECT_TRUE(seen[0]->IsNvHandleCached());
    EXPECT_EQ(seen[0]->GetNvHandle().value, 0x01000001U);
}

using TokenStoreThreads = TokenFileTest;

TEST_F(TokenStoreThreads, FirstSavesIntoOneEmptyFileAreAllKept)
{
    const sim::SoftwareTpm tpm;

    AllAtOnce([](int number) { EXPECT_EQ(SaveAppToken(OtherId(number), Token, Salt), VQSRV_RC_Success); });

    for (int number = 0; number < ThreadCount; ++number)
        EXPECT_EQ(Retrieved(OtherId(number)), Token);
}

} // namespace
