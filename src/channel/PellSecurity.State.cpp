// Whether security applies, and the life of a channel's context.

#include <redozuzo/channel/PellSecurity.h>

#include "channel/Security.h"

#include <redozuzo/channel/Channel.hpp>

using namespace PELL;

namespace PELLSEC {

std::atomic<int> s_Generation{0};
std::atomic<std::uint32_t> s_PackedVersion{0};
std::atomic<int> s_SecurityState{0};

namespace {

std::atomic<bool> s_SecurityDisabled{false};

/// Up to this state, the processor also serves channels without a session.
constexpr int HighestOpenState = 3;

constexpr PELLHDR StatusHeader{.size = 8, .sequence = 0xFF01, .command = Command::Status, .serviceId = 0, .flags = 0};

namespace StatusReply {
constexpr wire::U8 Minor{16};
constexpr wire::U8 Major{17};
constexpr wire::U8 Type{68};
constexpr wire::U8 Generation{71};
constexpr wire::U8 SecurityState{72};
constexpr std::size_t MaxSize = 100;
} // namespace StatusReply

/// Older processors tell their generation by their type alone.
std::uint8_t GenerationOf(wire::View reply)
{
    const std::uint8_t type = reply[StatusReply::Type];
    if (type <= 3)
        return 1;
    if (type == 4)
        return 2;
    return type == 5 || reply[StatusReply::Generation] == 0 ? 3 : reply[StatusReply::Generation];
}

PELLERR AcceptStatus(wire::View reply)
{
    if (reply[Reply::Status] != 0)
        return PELLERR_CommandFailed;
    // A missing type byte would read as the oldest generation, and switch security off for the process.
    if (!reply.Holds(StatusReply::Type))
        return PELLERR_ProtocolError;

    const std::uint8_t generation = GenerationOf(reply);
    s_PackedVersion = PackVersion(generation, reply[StatusReply::Major], reply[StatusReply::Minor]);
    s_SecurityState = generation >= FirstSecuredGeneration ? reply[StatusReply::SecurityState] : HighestOpenState;
    s_Generation = generation; // last, since it tells other threads that the rest is known
    return PELLERR_Success;
}

PELLERR LogStatusFailure(PELLERR status)
{
    if (status != PELLERR_Success)
        VQ_LOG(Error, "PellSecurity: UpdateStatus failed (%u)\n", status);
    return status;
}

/// Asks on a channel of its own, which no other thread knows of.
PELLERR UpdateStatus()
{
    const Channel probe(PELL_Purpose_StatusProbe);
    const PELLERR status = probe.Handle() != nullptr ? PellReset(probe.Handle()) : probe.LastError();
    return status == PELLERR_Success ? PELLSEC::UpdateStatus(*probe.Handle()) : LogStatusFailure(status);
}

} // namespace

PELLERR UpdateStatus(CHANNEL& channel)
{
    std::array<std::uint8_t, StatusReply::MaxSize> buffer{};
    const PELLERR status = Exchange(channel, Request<StatusHeader>(), buffer);
    return LogStatusFailure(status == PELLERR_Success ? AcceptStatus(ResponseIn(buffer)) : status);
}

} // namespace PELLSEC

using namespace PELLSEC;

int PellIsSecuritySupported()
{
    if (s_SecurityDisabled)
        return 0;
    if (s_Generation == 0)
        UpdateStatus();
    if (s_Generation == 0)
        return -1;
    return IsKnownToBeTooOld() ? 0 : 1;
}

int PellIsSecurityRequired()
{
    if (s_SecurityDisabled || IsKnownToBeTooOld())
        return 0;
    UpdateStatus(); // when it fails, the last answer stands
    if (s_Generation == 0)
        return -1;
    return s_SecurityState > HighestOpenState ? 1 : 0;
}

int PellGetSecuritySupport()
{
    if (s_SecurityDisabled)
        return PELL_Security_NotSupported;
    const int required = PellIsSecurityRequired();
    if (required != 0)
        return required > 0 ? PELL_Security_Required : PELL_Security_Unknown;
    return IsKnownToBeTooOld() ? PELL_Security_NotSupported : PELL_Security_Supported;
}

void PellDisableSecurity()
{
    s_SecurityDisabled = true;
}

void PellEnableSecurity()
{
    s_SecurityDisabled = false;
}

int IsPellDisableSecurity()
{
    return s_SecurityDisabled ? 1 : 0;
}

void PellSec_Initialize()
{
    const bool available = vqsrv::crypto::Initialize() == VQSRV_RC_Success;
    if (!available)
        VQ_LOG(Error, "PellSec_Initialize: Crypto services aren't available and OXBY Security isn't supported.\n");
    s_SecurityDisabled = !available;
}

uint32_t PellSec_GetContextSize()
{
    return ContextSize;
}

PELLERR PellSec_CreateChannel(HCHANNEL channel)
{
    const SecurityCall call("PellSec_CreateChannel", channel);
    if (!call.Refused() && channel->Security)
        channel->Security->CreateContext();
    return call.Status();
}

void PellSec_CloseChannel(HCHANNEL channel)
{
    const SecurityCall call("PellSec_CloseChannel", channel);
    if (call.Refused() || !channel->Security)
        return;
    if (call.GetContext() != nullptr && call.GetContext()->HasSession())
        Logout(*channel);
    channel->Security->DestroyContext();
}
