// Giving a channel a device handle that is ready for the caller's packets.
#pragma once

#include "channel/ChannelRecord.h"

namespace PELL {

/// Replaces the channel's device handle and prepares the new one. The caller holds the channel's lock. Unless it
/// succeeds, the channel is left without a device handle, also when an exception passes.
PELLERR CreateAndPrepareChannel(CHANNEL& channel);

} // namespace PELL
