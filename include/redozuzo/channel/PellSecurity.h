// Channel security: whether it applies, whom channels log in as, and the steps that secure a channel.
//
// Against a processor of generation 5 or later, a channel of type 0, 1, 4 or 5 agrees a key, logs in with the
// process-wide credentials and encrypts its packets; against an older one it runs in the clear. When
// /etc/zarn-ca.pem or /etc/bmc-ca.pem exists, the processor's certificate must verify against those files.
//
// Every function may be called from any thread. Those that ask the processor open a channel of their own, which
// needs PellInitialize, takes over a second, and can wait 180 seconds for each response.
#pragma once

#include <redozuzo/channel/PellAPI.h>
#include <redozuzo/foundation/Credentials.h>

REDOZUZO_BEGIN_C

enum {
    PELL_Security_Unknown = 0,
    PELL_Security_NotSupported = 1, ///< or switched off
    PELL_Security_Supported = 2,
    PELL_Security_Required = 3,
};

enum { PELL_SessionIdSize = 32 };

/// 1 or 0; -1 when the processor cannot be asked. It is asked only until its generation is known.
REDOZUZO_API int PellIsSecuritySupported(void);

/// Whether the processor serves logged-in channels only: 1 or 0; -1 when it has never answered. It is asked each
/// time, unless it is known to be too old.
REDOZUZO_API int PellIsSecurityRequired(void);

/// Both answers as one PELL_Security_* value.
REDOZUZO_API int PellGetSecuritySupport(void);

/// While security is switched off, the queries above answer no without asking, and a channel that is created or
/// prepared stays in the clear for good. The first PellInitialize switches it on.
REDOZUZO_API void PellDisableSecurity(void);
REDOZUZO_API void PellEnableSecurity(void);
REDOZUZO_API int IsPellDisableSecurity(void);

/// Stores the loaded form of the record (see ProcessCredentials) for every later preparation of a secured channel,
/// until the last PellTerminate; open sessions stay. The earlier credentials are gone even after a failure, unless
/// the record is null. Waits for logins that are under way.
REDOZUZO_API PELLERR PellUseCredentials(const VQSRV_CREDENTIALS* credentials);

/// 1 when credentials are stored or none are needed, else 0. The processor is not asked.
REDOZUZO_API int PellHasCredentials(void);

/// Tries the stored credentials. Gives 0 when the processor accepts them or needs none, PELLERR_AccessDenied when it
/// refuses, PELLERR_NotSupported while security is switched off, or the reason why it could not be asked.
REDOZUZO_API PELLERR PellVerifyCredentials(void);

/// The privilege bits of the latest login on any channel. Without one, PellVerifyCredentials runs first.
REDOZUZO_API PELLERR PellGetUserPrivileges(uint32_t* privileges);

/// LoadCredentialsFromFile, SaveCredentialsToFile and FreeLoadedCredentials, with the channel API's results.
REDOZUZO_API PELLERR PellLoadCredentialsFromFile(VQSRV_CREDENTIALS* credentials, const char* path);
REDOZUZO_API PELLERR PellSaveCredentialsToFile(const VQSRV_CREDENTIALS* credentials, const char* path);
REDOZUZO_API void PellFreeLoadedCredentials(VQSRV_CREDENTIALS* credentials);

// The steps below are those that the channel API takes by itself; a tool has no need to call them. They check their
// arguments as it does, and never open or reset a node. Where one needs a secured channel, any other gives
// PELLERR_InvalidParameter.

/// Start the cryptographic back end, switching security on or, failing that, off; and free the stored credentials.
REDOZUZO_API void PellSec_Initialize(void);
REDOZUZO_API void PellSec_Terminate(void);

/// The bytes that a secured channel sets aside for its key, IVs and session.
REDOZUZO_API uint32_t PellSec_GetContextSize(void);

/// Build the context of a channel that was created as a secured one; and log out and wipe it.
REDOZUZO_API PELLERR PellSec_CreateChannel(HCHANNEL channel);
REDOZUZO_API void PellSec_CloseChannel(HCHANNEL channel);

/// Checks the processor's certificate and agrees a new key. PELLERR_NotSupported for a processor that is too old,
/// PELLERR_AccessDenied for one that does not prove itself. After a failure, the channel's next use tries again.
REDOZUZO_API PELLERR PellSec_NegotiateEncryption(HCHANNEL channel);

/// Logs in with the stored credentials, if they call for that. PELLERR_AccessDenied when they are refused or of no
/// use here; PELLERR_NotSupported while the channel does not encrypt.
REDOZUZO_API PELLERR PellSec_Authenticate(HCHANNEL channel);

/// 1 for the packets that a secured channel encrypts: those of service 0 other than status, ping and key agreement.
REDOZUZO_API int PellSec_ShouldEncryptPacket(const void* packet);

/// Encrypts `length` bytes, with the session id, into a buffer of 4096; the result is 48 bytes longer. A packet
/// above 4048 bytes gives PELLERR_InvalidSize.
REDOZUZO_API PELLERR PellSec_PrepareSendPacket(HCHANNEL channel, const void* packet, uint32_t length, void* sendBuffer,
                                               uint32_t* newLength);

/// Decrypts a packet, or copies a clear one, as far as it fits; `*length` is the room on entry and the bytes stored
/// on return. A malformed packet gives PELLERR_ProtocolError and a wrong tag PELLERR_AccessDenied: either marks the
/// channel for reset, and leaves nothing of the packet in the destination.
REDOZUZO_API PELLERR PellSec_ProcessRecvPacket(HCHANNEL channel, const void* received, uint32_t receivedLength,
                                               void* destination, uint32_t* length);

/// PellGetSessionKey without the preparation.
REDOZUZO_API PELLERR PellSec_GetSessionKey(HCHANNEL channel, void* key, uint32_t* length);

REDOZUZO_END_C
