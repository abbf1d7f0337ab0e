// The module's start and stop, and the creation, closing and settings of channels.

#include <redozuzo/channel/PellAPI.h>

#include "channel/ApiCall.h"
#include "platform/Host.h"

#include <memory>
#include <new>

using namespace std::chrono_literals;
using namespace PELL;

namespace {

constexpr auto ClosePause = 1s;

/// Held for the whole of a start or stop, so that no thread sees the module half up. Taken before any other lock.
std::recursive_mutex s_LifecycleLock;
std::atomic<std::int32_t> s_PellInitCount{0};
std::atomic<std::uint32_t> s_DefaultRecvTimeout{60000};

std::recursive_mutex s_ChannelListCritSec;
CHANNEL* s_pFirstChannel = nullptr;

HCHANNEL Link(std::unique_ptr<CHANNEL> channel)
{
    const std::lock_guard lock(s_ChannelListCritSec);
    channel->pNext = s_pFirstChannel;
    if (s_pFirstChannel != nullptr)
        s_pFirstChannel->pPrevious = channel.get();
    return s_pFirstChannel = channel.release();
}

std::unique_ptr<CHANNEL> Unlink(CHANNEL& channel)
{
    (channel.pPrevious != nullptr ? channel.pPrevious->pNext : s_pFirstChannel) = channel.pNext;
    if (channel.pNext != nullptr)
        channel.pNext->pPrevious = channel.pPrevious;
    return std::unique_ptr<CHANNEL>(&channel);
}

/// Takes an open channel out of the list. The handle is only compared, since it may point to freed memory.
std::unique_ptr<CHANNEL> Claim(HCHANNEL handle)
{
    const std::lock_guard lock(s_ChannelListCritSec);
    for (CHANNEL* channel = s_pFirstChannel; channel != nullptr; channel = channel->pNext) {
        if (channel == handle && channel->Signature == OpenSignature)
            return Unlink(*channel);
    }
    return nullptr;
}

std::unique_ptr<CHANNEL> ClaimFirst()
{
    const std::lock_guard lock(s_ChannelListCritSec);
    return s_pFirstChannel != nullptr ? Unlink(*s_pFirstChannel) : nullptr;
}

/// A new record, or null when memory runs out. While it is not known whether the processor supports security, a
/// channel that may be secured is; its preparation asks again.
std::unique_ptr<CHANNEL> Allocate(CHANNELPURPOSE type)
{
    const bool secured = ShapeOf(type).securable && PellIsSecuritySupported() != 0;
    std::unique_ptr<CHANNEL> channel(new (std::nothrow) CHANNEL(type, s_DefaultRecvTimeout));
    if (!channel || !secured)
        return channel;
    channel->bUsingSecurity = true;
    channel->Security.reset(new (std::nothrow) PELLSEC::Workspace);
    if (!channel->Security)
        return nullptr;
    return channel;
}

void Destroy(std::unique_ptr<CHANNEL> channel)
{
    PellSec_CloseChannel(channel.get());
    CloseChannel(*channel);
    host::Sleep(ClosePause);
}

void StartModule(void* reserved)
{
    // A host without the driver is no failure yet: the first use of a channel reports it.
    DvxCiInitialize(reserved);
    PellSec_Initialize();
    VQ_LOG(Info, "PellInitialize: PELL module initialized\n");
}

void StopModule()
{
    // The module counts as initialised until its channels are closed, because closing one sends packets.
    while (std::unique_ptr<CHANNEL> channel = ClaimFirst())
        Destroy(std::move(channel));
    s_PellInitCount = 0;
    PellSec_Terminate();
    VQ_LOG(Info, "PellTerminate: PELL module terminated\n");
    DvxCiTerminate();
}

} // namespace

bool PELL::IsInitialized()
{
    return s_PellInitCount != 0;
}

void PellInitialize(void* reserved)
{
    const trace::Scope scope("PellInitialize");
    const std::lock_guard lock(s_LifecycleLock);
    if (s_PellInitCount == 0)
        StartModule(reserved);
    const std::int32_t count = ++s_PellInitCount;
    VQ_LOG(Detail, "PellInitialize: Init count = %d\n", count);
}

void PellTerminate()
{
    const trace::Scope scope("PellTerminate");
    const std::lock_guard lock(s_LifecycleLock);
    if (s_PellInitCount == 0)
        VQ_LOG(Error, "PellTerminate: Negative init count!\n");
    else if (s_PellInitCount == 1)
        StopModule();
    else
        --s_PellInitCount;
}

PELLERR PellCreate(HCHANNEL* channel)
{
    return PellCreateSpecial(channel, PELL_Purpose_General);
}

PELLERR PellCreateSpecial(HCHANNEL* channel, CHANNELPURPOSE type)
{
    ApiCall call("PellCreateSpecial");
    if (channel != nullptr)
        *channel = nullptr;
    if (call.Require(channel != nullptr, "phChannel == NULL").Refused())
        return call.Status();

    std::unique_ptr<CHANNEL> created = Allocate(type);
    if (!created) {
        VQ_LOG(Error, "PellCreateSpecial: Can't allocate CHANNEL structure, returning %u\n", PELLERR_OutOfMemory);
        return PELLERR_OutOfMemory;
    }
    if (const PELLERR status = PellSec_CreateChannel(created.get()); status != PELLERR_Success) {
        VQ_LOG(Error, "PellCreateSpecial: Security initialization failed\n");
        return status;
    }
    *channel = Link(std::move(created));
    return PELLERR_Success;
}

PELLERR PellClose(HCHANNEL channel)
{
    const trace::Scope scope("PellClose");
    if (channel == nullptr) {
        VQ_LOG(Error, "PellClose: Invalid parameter: hChannel == NULL, returning %u\n", PELLERR_InvalidParameter);
        return PELLERR_InvalidParameter;
    }
    std::unique_ptr<CHANNEL> closing = Claim(channel);
    if (!closing) {
        VQ_LOG(Error, "PellClose: Invalid HCHANNEL: %p, returning %u\n", static_cast<void*>(channel),
               PELLERR_InvalidParameter);
        return PELLERR_InvalidParameter;
    }
    Destroy(std::move(closing));
    return PELLERR_Success;
}

int PellNeedsReset(HCHANNEL channel)
{
    const ApiCall call("PellNeedsReset", channel);
    return call.Refused() ? static_cast<int>(call.Status()) : static_cast<int>(channel->NeedsReset());
}

PELLERR PellGetDefaultRecvTimeout(uint32_t* timeoutMs)
{
    ApiCall call("PellGetDefaultRecvTimeout");
    if (!call.Require(timeoutMs != nullptr, "pRecvTimeout == NULL").Refused())
        *timeoutMs = s_DefaultRecvTimeout;
    return call.Status();
}

PELLERR PellSetDefaultRecvTimeout(int32_t timeoutMs)
{
    ApiCall call("PellSetDefaultRecvTimeout");
    if (!call.Require(timeoutMs > 0, "RecvTimeout <= 0").Refused())
        s_DefaultRecvTimeout = static_cast<std::uint32_t>(timeoutMs);
    return call.Status();
}

PELLERR PellGetRecvTimeout(HCHANNEL channel, uint32_t* timeoutMs)
{
    ApiCall call("PellGetRecvTimeout", channel);
    if (!call.Require(timeoutMs != nullptr, "pRecvTimeout == NULL").Refused())
        *timeoutMs = channel->RecvTimeout;
    return call.Status();
}

PELLERR PellSetRecvTimeout(HCHANNEL channel, int32_t timeoutMs)
{
    ApiCall call("PellSetRecvTimeout", channel);
    if (!call.Require(timeoutMs >= 0, "RecvTimeout < 0").Refused())
        channel->RecvTimeout = timeoutMs != 0 ? static_cast<std::uint32_t>(timeoutMs) : s_DefaultRecvTimeout.load();
    return call.Status();
}

PELLERR PellGetAutoReset(HCHANNEL channel, uint32_t* enabled)
{
    ApiCall call("PellGetAutoReset", channel);
    if (!call.Require(enabled != nullptr, "pbAutoReset == NULL").Refused())
        *enabled = channel->bAutoReset;
    return call.Status();
}

PELLERR PellSetAutoReset(HCHANNEL channel, uint32_t enabled)
{
    const ApiCall call("PellSetAutoReset", channel);
    if (!call.Refused())
        channel->bAutoReset = enabled;
    return call.Status();
}

void PellSetAbortEvent(HCHANNEL channel, void* event)
{
    const ApiCall call("PellSetAbortEvent", channel);
    if (!call.Refused())
        channel->AbortEvent = event;
}

PELLERR PellSetInitCallback(HCHANNEL channel, PELLINITCALLBACK callback, void* context)
{
    const ApiCall call("PellSetInitCallback", channel);
    if (!call.Refused()) {
        channel->InitCallback = callback;
        channel->InitContext = context;
    }
    return call.Status();
}
