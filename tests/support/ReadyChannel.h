#pragma once

#include "support/Test.h"

#include <redozuzo/channel/Channel.hpp>

namespace test {

/// A channel that has been prepared and has answered. The requests and pauses that this took are forgotten.
class ReadyChannel : PELL::Initializer, public PELL::Channel {
public:
    ReadyChannel() : Channel(PELL_Purpose_General)
    {
        EXPECT_EQ(PellPing(Handle()), PELLERR_Success);
        processor.received.clear();
        machine.clock.TakeSleeps();
    }
};

} // namespace test
