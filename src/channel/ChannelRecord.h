// The record behind an HCHANNEL, and the device handle inside it.
#pragma once

#include "channel/SecurityContext.h"

#include <redozuzo/channel/DvxCi.h>
#include <redozuzo/channel/PellAPI.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace PELL {

/// The bytes "Chan" and four zeros.
inline constexpr std::uint64_t OpenSignature = 0x6E616843;
inline constexpr std::uint64_t ClosedSignature = 0xDEADBEEF;

/// What a channel's type selects.
struct ChannelShape {
    std::uint64_t sendCount;
    std::uint64_t sendSize;
    std::uint64_t recvCount;
    std::uint64_t recvSize;
    bool securable;
};

ChannelShape ShapeOf(CHANNELPURPOSE type);

} // namespace PELL

/// `Lock` is held for every exchange, send, receive and preparation. It is recursive, so the calls that a preparation
/// makes on its own channel pass, while those of other threads wait: whoever holds the lock and finds
/// `bInitInProgress` set is the preparing thread. The atomic fields are also used without the lock.
struct CHANNEL {
    CHANNEL(CHANNELPURPOSE type, std::uint32_t recvTimeout)
        : Type(type), Shape(PELL::ShapeOf(type)), RecvTimeout(recvTimeout)
    {
    }

    ~CHANNEL() { Signature = PELL::ClosedSignature; }

    CHANNEL(const CHANNEL&) = delete;
    CHANNEL& operator=(const CHANNEL&) = delete;

    bool NeedsReset() const { return hChannel == nullptr || bNeedsReset; }
    bool IsEncrypting() const { return bUsingSecurity && !bNeedsNegotiation; }

    /// Volatile, or the compiler would drop the destructor's store.
    volatile std::uint64_t Signature = PELL::OpenSignature;
    const CHANNELPURPOSE Type;
    const PELL::ChannelShape Shape;
    const std::uint32_t Priority = 0;
    std::atomic<std::uint32_t> RecvTimeout;
    std::atomic<DVXCI_HANDLE*> hChannel = nullptr;
    std::atomic<void*> AbortEvent = nullptr;
    std::recursive_mutex Lock;
    PELLINITCALLBACK InitCallback = nullptr;
    void* InitContext = nullptr;
    bool bUsingSecurity = false;
    std::unique_ptr<PELLSEC::Workspace> Security; ///< of a channel created as a secured one, whatever it is now
    bool bNeedsNegotiation = false;
    std::atomic<bool> bNeedsReset = false;
    std::atomic<std::uint32_t> bAutoReset = 0;
    bool bInitInProgress = false;
    int ChannelNumber = -1;
    CHANNEL* pPrevious = nullptr;
    CHANNEL* pNext = nullptr;
};

namespace PELL {

/// Opens a device handle for a channel that has none, with up to five attempts.
PELLERR CreateChannel(CHANNEL& channel);

/// Closes the channel's device handle, if it has one.
void CloseChannel(CHANNEL& channel);

/// Translates a device status, and marks the channel for reset where the status calls for that.
PELLERR CiStatusToSystemErrorCode(CHANNEL& channel, std::uint64_t status);

} // namespace PELL
