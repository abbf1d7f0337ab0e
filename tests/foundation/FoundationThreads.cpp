#include "support/Test.h"

#include <redozuzo/foundation/InitOnce.h>

#include <thread>

TEST(OneTimeInit, RunsOnceForAllThreads)
{
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    static int runs = 0;
    std::vector<std::jthread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([] {
            EXPECT_EQ(OneTimeInit(&once, [] { ++runs; }), 0);
            EXPECT_EQ(runs, 1);
        });
    }
}

TEST(DebugLog, ThreadsThatOpenItTogetherWriteOneBannerAndWholeEntries)
{
    const test::Log log;
    std::vector<std::jthread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i] { _DebugPrint("from thread %d\n", i); });
    threads.clear();

    const std::string text = log.Text();
    EXPECT_EQ(text.find("Debug Log"), text.rfind("Debug Log"));
    for (int i = 0; i < 8; ++i)
        EXPECT_THAT(text, HasSubstr(".535 from thread " + std::to_string(i) + "\n"));
}
