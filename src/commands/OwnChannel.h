// For the command functions that accept a null channel.
#pragma once

#include <redozuzo/channel/Channel.hpp>

namespace Zarn {

/// Gives `work(PELL::Channel&)` the caller's channel or, when that is null, one opened for this call alone. Whether
/// that one opened is not examined: a command on a channel without a handle fails by itself.
template <class Work>
auto WithChannel(PELL::Channel* channel, Work work)
{
    if (channel != nullptr)
        return work(*channel);
    const PELL::Initializer initializer;
    PELL::Channel own(PELL_Purpose_General);
    return work(own);
}

} // namespace Zarn
