// The channel API: packets to and from the management processor.
//
// Outside PellInitialize and PellTerminate every function but PellClose gives PELLERR_NotReady. A null or foreign
// handle, and a null pointer where one is needed, give PELLERR_InvalidParameter.
//
// Threads may share a channel: exchanges, sends, receives and resets on it take turns. It must not be closed, nor
// its callback changed, while another thread uses it. Different channels proceed independently.
//
// A channel opens a device node on its first use and after a reset, and prepares it: it drains stale packets, agrees
// a key and logs in where security applies, and runs the init callback. While every node is busy, opening takes up
// to 8 seconds. A failed preparation gives the device's status, PELLERR_AccessDenied or PELLERR_BrokenPipe.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <stdint.h>

REDOZUZO_BEGIN_C

/// The result of a channel call. The values are Linux errno numbers.
typedef uint32_t PELLERR;

#define PELLERR_Success 0u
#define PELLERR_NotFound 2u       ///< no free device node
#define PELLERR_GeneralFailure 5u ///< a failure without a code of its own
#define PELLERR_CommandFailed 8u  ///< the processor answered with an error response
#define PELLERR_TryAgain 11u      ///< no packet arrived within the time limit
#define PELLERR_OutOfMemory 12u
#define PELLERR_AccessDenied 13u ///< by the device node or the processor; a failed login or verification
#define PELLERR_Busy 16u         ///< the driver kept refusing the packet
#define PELLERR_NoDevice 19u     ///< no device nodes exist
#define PELLERR_InvalidParameter 22u
#define PELLERR_InvalidSize 22u    ///< a packet size outside 8 to 4096
#define PELLERR_BrokenPipe 32u     ///< the channel needs a reset, or its preparation failed
#define PELLERR_BufferTooSmall 34u ///< the packet or key is larger than the caller's buffer
#define PELLERR_ProtocolError 71u  ///< a runt, incomplete or unmatched packet
#define PELLERR_NotReady 84u       ///< the module is not initialised, or the call is not allowed yet
#define PELLERR_NotSupported 95u
#define PELLERR_Timeout 110u

/// The little-endian header of every packet.
typedef struct PELLHDR {
    uint16_t size;     ///< of the whole packet, 8 to 4096
    uint16_t sequence; ///< chosen by the requester, echoed by the responder
    uint16_t command;  ///< 0xFFFF in an error response, where a 32-bit reason follows
    uint8_t serviceId; ///< 0 commands, 17 blackbox, 18 virtual media
    uint8_t flags;     ///< bit 0: encrypted, or a channel-security request
} PELLHDR;

/// The type of a channel. Only types 0, 1, 4 and 5 are ever secured; no value is refused.
typedef uint32_t CHANNELPURPOSE;

enum {
    PELL_Purpose_General = 0,
    PELL_Purpose_CredentialCheck = 1,
    PELL_Purpose_StatusProbe = 8,
};

typedef struct CHANNEL* HCHANNEL;

/// Runs as the last step of each preparation, on the preparing thread; any result but 0 fails the preparation. It
/// may exchange, send and receive on the channel, but not reset or close it.
typedef PELLERR (*PELLINITCALLBACK)(HCHANNEL channel, void* context);

/// Reference-counted start and stop, safe from any thread. The last stop closes every channel still open.
REDOZUZO_API void PellInitialize(void* reserved);
REDOZUZO_API void PellTerminate(void);

/// Make a channel, which is the caller's until PellClose; `*channel` is null on failure. No node is opened for it
/// yet, but until the processor's generation is known, it is asked for on a channel of its own.
REDOZUZO_API PELLERR PellCreate(HCHANNEL* channel);
REDOZUZO_API PELLERR PellCreateSpecial(HCHANNEL* channel, CHANNELPURPOSE type);

/// Logs out, unless the channel needs a reset, closes the node and pauses for a second. A handle that is not open gives
/// PELLERR_InvalidParameter.
REDOZUZO_API PELLERR PellClose(HCHANNEL channel);

/// Sends a request, whose length is the low 14 bits of its size field, and waits for the response with the same
/// sequence number. Two other packets are read past at most, each receive with the full timeout. An error response
/// gives PELLERR_AccessDenied or PELLERR_CommandFailed. On success the response's size field is within `length`
/// and within what arrived. A timeout of 0 means the channel's; a wait lasts a multiple of 6 seconds.
REDOZUZO_API PELLERR PellPacketExchangeSpecifyTimeout(HCHANNEL channel, const void* request, void* response,
                                                      uint32_t length, int32_t timeoutMs);

/// The same with a timeout of 180 seconds.
REDOZUZO_API PELLERR PellPacketExchange(HCHANNEL channel, const void* request, void* response, uint32_t length);

/// The two halves of an exchange. They never reset the channel, and hand an error response over as a packet.
REDOZUZO_API PELLERR PellSend(HCHANNEL channel, const void* packet);
REDOZUZO_API PELLERR PellRecv(HCHANNEL channel, void* buffer, uint32_t length);
REDOZUZO_API PELLERR PellRecvSpecifyTimeout(HCHANNEL channel, void* buffer, uint32_t length, int32_t timeoutMs);

/// Exchanges a ping, with a timeout of 180 seconds.
REDOZUZO_API PELLERR PellPing(HCHANNEL channel);

/// 1 when the channel has no open node or a failure has marked it, else 0; or one of the two failures above.
REDOZUZO_API int PellNeedsReset(HCHANNEL channel);

/// Open and prepare a new node when the channel needs a reset or, with `force`, in any case.
REDOZUZO_API PELLERR PellReset(HCHANNEL channel);
REDOZUZO_API PELLERR PellResetSpecial(HCHANNEL channel, int32_t force);

/// Resets and pings until the processor answers. Gives up at once on PELLERR_NoDevice and PELLERR_AccessDenied,
/// and with PELLERR_Timeout after the first attempt that ends beyond the limit (0 means 60 seconds).
REDOZUZO_API PELLERR PellResetAndVerify(HCHANNEL channel, int32_t seconds);

/// Copies the 32-byte session id of a logged-in channel, preparing the channel if need be. `*length` is the room
/// on entry and the size on return. PELLERR_NotSupported without a session.
REDOZUZO_API PELLERR PellGetSessionKey(HCHANNEL channel, void* key, uint32_t* length);

/// The timeout that new channels start with: 60000 ms at first, and always above 0.
REDOZUZO_API PELLERR PellGetDefaultRecvTimeout(uint32_t* timeoutMs);
REDOZUZO_API PELLERR PellSetDefaultRecvTimeout(int32_t timeoutMs);

/// A channel's own timeout; setting 0 takes the present default.
REDOZUZO_API PELLERR PellGetRecvTimeout(HCHANNEL channel, uint32_t* timeoutMs);
REDOZUZO_API PELLERR PellSetRecvTimeout(HCHANNEL channel, int32_t timeoutMs);

/// With automatic reset, off at first, an exchange resets a marked channel by itself, and sends its request once
/// more when its own failure marked the channel. Without it, a marked channel gives PELLERR_BrokenPipe.
REDOZUZO_API PELLERR PellGetAutoReset(HCHANNEL channel, uint32_t* enabled);
REDOZUZO_API PELLERR PellSetAutoReset(HCHANNEL channel, uint32_t enabled);

/// Stores the value; it has no effect on this platform.
REDOZUZO_API void PellSetAbortEvent(HCHANNEL channel, void* event);

/// A null callback removes the present one.
REDOZUZO_API PELLERR PellSetInitCallback(HCHANNEL channel, PELLINITCALLBACK callback, void* context);

REDOZUZO_END_C
