#include "support/Test.h"

#include <cstdio>
#include <cstdlib>

namespace {

/// A second test in one process would meet the first one's process-wide state.
class OneTestPerProcess : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest& tests) override
    {
        if (tests.test_to_run_count() > 1) {
            std::fputs("Each test needs a process of its own: use ctest, or select one with --gtest_filter.\n", stderr);
            std::exit(EXIT_FAILURE);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new OneTestPerProcess);

    for (const char* name : {"VQSDEBUGLOG", "VQSDEBUGLEVEL", "RESTDEBUGLOG", "RESTDEBUGLEVEL", "VQS_VNIC_SERVICE_IP",
                             "VQS_VNIC_SERVICE_PORT"})
        ::unsetenv(name);
    std::filesystem::current_path(sim::TheMachine().disk.Root());
    return RUN_ALL_TESTS();
}
