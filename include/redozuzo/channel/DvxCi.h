// The device layer: one of the driver's device nodes per handle, one packet per call. Most callers want the channel
// API of PellAPI.h, which is built on it.
//
// A handle is used by one thread at a time. The first DvxCiInitialize and the last DvxCiTerminate must not overlap
// another call. Every function refuses a null or foreign handle with DvxCiErrBadParameter.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <stdint.h>

REDOZUZO_BEGIN_C

#define DvxCiSuccess 0u
#define DvxCiErrNoDevices 1u       ///< no device node was found
#define DvxCiErrNoMemory 3u        ///< the handle could not be allocated
#define DvxCiErrNoChannel 12u      ///< every node was busy or failed to open
#define DvxCiErrBusy 20u           ///< the driver cannot take a packet now
#define DvxCiErrTimeout 21u        ///< no packet arrived within the wait
#define DvxCiErrAccessDenied 24u   ///< the caller may not open the nodes
#define DvxCiErrNotImplemented 31u ///< the operation does not exist on this platform
#define DvxCiErrIo 38u             ///< a read or write failed otherwise
#define DvxCiErrBadParameter 39u   ///< a bad handle or pointer, or a packet length outside 8 to 4096

typedef struct DVXCI_HANDLE DVXCI_HANDLE;

typedef struct DVXCI_TIMEOUT {
    uint32_t milliseconds;
    uint32_t reserved;
} DVXCI_TIMEOUT;

/// Reference-counted start. The first call counts the device nodes and seeds rand(). Gives DvxCiErrNoDevices when
/// there are none; the call must be paired with DvxCiTerminate even then.
REDOZUZO_API uint64_t DvxCiInitialize(void* reserved);
REDOZUZO_API void DvxCiTerminate(void);

/// Opens a free node, trying each once from a random start. `*handle` is null unless the result is 0, and is then
/// the caller's until DvxCiClose. The counts, sizes and priority are only stored.
REDOZUZO_API uint64_t DvxCiCreate(void* reserved, DVXCI_HANDLE** handle, uint64_t sendCount, uint64_t sendSize,
                                  uint64_t recvCount, uint64_t recvSize, uint32_t priority);

/// Always DvxCiErrNotImplemented, with a null `*handle`.
REDOZUZO_API uint64_t DvxCiOpen(void* reserved, DVXCI_HANDLE** handle);

REDOZUZO_API uint64_t DvxCiClose(DVXCI_HANDLE* handle);

/// Writes one packet. Gives the number of bytes that the driver took, which may be too few, or 0 on failure.
REDOZUZO_API uint64_t DvxCiSend(DVXCI_HANDLE* handle, const void* packet, uint64_t length, uint32_t* status);

/// Reads one packet, cut to `length`, and gives its size, or 0 on failure. Blocks for the timeout at most, and up
/// to 2 seconds more on a driver without poll. A null timeout means no wait.
REDOZUZO_API uint64_t DvxCiRecv(DVXCI_HANDLE* handle, void* buffer, uint64_t length, uint32_t* status,
                                const DVXCI_TIMEOUT* timeout);

/// The node's number, or 0xFFFFFFFF for a bad handle. `status` may be null.
REDOZUZO_API uint32_t DvxCiGetChannelNumber(DVXCI_HANDLE* handle, uint32_t* status);

REDOZUZO_END_C
