#include <redozuzo/commands/Reset.hpp>

#include "foundation/Wire.h"

namespace OXBY::CMD {
namespace {

constexpr wire::Text<8> ResetWord{8};

/// In the request and in the response.
constexpr wire::U32 HostMode{12};

} // namespace

Reset::Reset(PELL::Channel* channel, const char* word) noexcept
    : PacketCommand(channel, {.code = 0x0017, .timeoutMs = 0, .checkResponse = true, .retryAfterReset = true})
{
    wire::Writer(NewRequest()).Set(ResetWord, word);
}

HostReset::HostReset(PELL::Channel* channel) noexcept
    : PacketCommand(channel, {.code = 0x0098, .timeoutMs = 0, .checkResponse = true, .retryAfterReset = true})
{
}

bool HostReset::SetMode(ResetMode mode, ResetMode& inForce)
{
    wire::Writer(NewRequest()).Set(HostMode, mode);
    if (!ExecuteCommand())
        return false;
    const wire::View reply(Response());
    if (!reply.Holds(HostMode))
        return Fail(PELLERR_ProtocolError);
    inForce = ResetMode{reply[HostMode]};
    return true;
}

} // namespace OXBY::CMD
