#include "channel/Preparation.h"

#include "channel/PacketHeader.h"
#include "foundation/Owned.h"
#include "foundation/Trace.h"
#include "platform/Host.h"

using namespace std::chrono_literals;

namespace PELL {
namespace {

constexpr auto ResetPause = 100ms;
constexpr int MaxDrainedPackets = 8;

PELLERR CreateOrResetChannel(CHANNEL& channel)
{
    const trace::Scope scope("CreateOrResetChannel");
    DVXCI_HANDLE* const old = channel.hChannel.exchange(nullptr);
    if (old == nullptr)
        return CreateChannel(channel);

    // The old handle stays open until the new one exists, so the driver hands out a different node if it has one.
    host::Sleep(ResetPause);
    const PELLERR status = CreateChannel(channel);
    DvxCiClose(old);
    return status == PELLERR_Success ? status : CreateChannel(channel);
}

/// A node's earlier user may have left responses behind.
void DrainRecvQueue(CHANNEL& channel)
{
    int drained = 0;
    for (; drained < MaxDrainedPackets; ++drained) {
        std::uint8_t scratch[HeaderSize];
        std::uint32_t status = DvxCiSuccess;
        DvxCiRecv(channel.hChannel, scratch, sizeof scratch, &status, nullptr);
        if (status != DvxCiSuccess)
            break;
    }
    if (drained != 0)
        VQ_LOG(Warning, "DrainRecvQueue: Drained %d packet(s)\n", drained);
}

/// Agrees a key, or gives PELLERR_NotSupported when the channel is to go on in the clear.
PELLERR AgreeKey(CHANNEL& channel)
{
    const int supported = PellIsSecuritySupported();
    if (supported < 0)
        return PELLERR_NotReady;
    return supported != 0 ? PellSec_NegotiateEncryption(&channel) : PELLERR_NotSupported;
}

PELLERR LogIn(CHANNEL& channel)
{
    const PELLERR status = PellSec_Authenticate(&channel);
    if (status != PELLERR_NotSupported)
        return status;
    VQ_LOG(Info, "PrepareChannel: Authentication not required for CHANNEL %p (%d)\n", static_cast<void*>(&channel),
           channel.ChannelNumber);
    return PELLERR_Success;
}

PELLERR Secure(CHANNEL& channel)
{
    const PELLERR status = AgreeKey(channel);
    if (status != PELLERR_NotSupported)
        return status == PELLERR_Success ? LogIn(channel) : status;
    channel.bUsingSecurity = false;
    channel.bNeedsNegotiation = false;
    return PELLERR_Success;
}

PELLERR RunInitCallback(CHANNEL& channel)
{
    if (channel.InitCallback == nullptr)
        return PELLERR_Success;
    const PELLERR status = channel.InitCallback(&channel, channel.InitContext);
    if (status != PELLERR_Success)
        VQ_LOG(Error, "PrepareChannel: InitCallback failed for CHANNEL %p (%d)\n", static_cast<void*>(&channel),
               channel.ChannelNumber);
    return status;
}

PELLERR PrepareChannel(CHANNEL& channel)
{
    const trace::Scope scope("PrepareChannel");
    channel.bInitInProgress = true;
    const owned::AtExit finish([&] { channel.bInitInProgress = false; });
    const PELLERR status = channel.bUsingSecurity ? Secure(channel) : PELLERR_Success;
    return status == PELLERR_Success ? RunInitCallback(channel) : status;
}

} // namespace

PELLERR CreateAndPrepareChannel(CHANNEL& channel)
{
    if (const PELLERR status = CreateOrResetChannel(channel); status != PELLERR_Success)
        return status;

    bool ready = false;
    const owned::AtExit discardUnlessReady([&] {
        if (!ready)
            CloseChannel(channel);
    });
    host::Sleep(ResetPause);
    DrainRecvQueue(channel);
    if (const PELLERR status = PrepareChannel(channel); status != PELLERR_Success)
        return status == PELLERR_AccessDenied ? status : PELLERR_BrokenPipe;

    channel.bNeedsReset = false;
    ready = true;
    return PELLERR_Success;
}

} // namespace PELL
