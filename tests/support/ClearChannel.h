#pragma once

#include "support/Test.h"

#include <redozuzo/channel/Channel.hpp>

namespace test {

/// A fixture with one channel of a type that is never secured, so the processor sees the test's packets alone. No
/// device node is open yet.
struct ClearChannel : testing::Test {
    /// Opens the device node, and forgets what that took.
    void Prepare()
    {
        ASSERT_EQ(PellReset(handle), PELLERR_Success);
        machine.clock.TakeSleeps();
        driver.openAttempts.clear();
        driver.reads = 0;
    }

    PELL::Initializer initializer;
    PELL::Channel channel{PELL_Purpose_StatusProbe};
    HCHANNEL handle = channel.Handle();
};

} // namespace test
