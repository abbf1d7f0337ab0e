// The C API of the scripting tool's extension module: detection, registration, token sessions and removal.
//
// Results are VQSRV_RC_* codes unless stated otherwise; Accounts.hpp, GeneralUtil.hpp and vnic/TokenStore.hpp give
// the details of the operations behind them. A null text counts as empty. An id, name or salt that begins with "self"
// stands for HOSTAPP_ID, HOSTAPP_NAME or SALT. Output pointers must not be null unless stated otherwise.
//
// Whatever uses the virtual NIC needs root, and may block for minutes when the processor does not answer. No function
// takes a lock: calls for one host application must not overlap.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/RetCode.h>

#include <stdbool.h>
#include <stdint.h>

REDOZUZO_BEGIN_C

// --- The registered host applications ---
//
// The functions read these afresh on every call, so the embedding program may change them between calls.

typedef struct {
    const char* name;
    const char* id; ///< 36 characters; the last four are the application's short key
} HOSTAPP_ENTRY;

/// The scripting tool, the management agent and the two update tools.
extern REDOZUZO_API HOSTAPP_ENTRY hashTable[4];

/// The scripting tool's name and id.
extern REDOZUZO_API const char* HOSTAPP_NAME;
extern REDOZUZO_API const char* HOSTAPP_ID;

/// The marker, "self_register", by which an argument stands for the scripting tool's own value.
extern REDOZUZO_API const char* self_var;

/// The scripting tool's salt. It is null, which counts as empty, until the embedding program sets it.
extern REDOZUZO_API const char* SALT;

/// Finds the id whose short key equals the first four characters of `shortKey`. Gives 0 and a pointer into hashTable,
/// which is not the caller's to free, or 1 and null.
REDOZUZO_API int ExpandAppid(const char* shortKey, const char** hostAppId);

// --- The processor ---

/// Finds the virtual NIC's Redfish service and checks that it can be reached.
REDOZUZO_API VQSRV_RC ReadyToUse(void);

/// Gives the processor's type (its generation from 1 to 7, 100 for an older one, 101 for a newer one) and its
/// security state, which is 0 where it was not read.
REDOZUZO_API VQSRV_RC DetectZARN(const char* hostAppId, uint32_t* type, uint32_t* securityState);

// --- Registration and removal ---

/// Creates the application's account on a user's authority, and stores its token under the salt.
REDOZUZO_API VQSRV_RC GenerateAppToken(const char* hostAppId, const char* hostAppName, const char* salt,
                                       const char* userName, const char* password);

/// Has the processor recreate the application's account, and stores its new token under the salt.
REDOZUZO_API VQSRV_RC ReactivateAppToken(const char* hostAppId, const char* hostAppName, const char* salt,
                                         const char* userName, const char* password);

/// Whether the application's token file holds exactly this id.
REDOZUZO_API VQSRV_RC AppIdExistsinTPM(const char* hostAppId, bool* exists);

/// Delete the application's account and then its token, with that token or on a user's authority. Success means that
/// the token is gone; the account may have stayed. A refused user name and password leave both in place.
REDOZUZO_API VQSRV_RC DeleteAppToken(const char* hostAppId, const char* hostAppName, const char* salt);
REDOZUZO_API VQSRV_RC DeleteAppTokenUsingCreds(const char* hostAppId, const char* userName, const char* password);

// --- Comparison ---

/// Lists the applications that the token file or the processor knows, in four arrays of `count` entries that are
/// released with FreeCompareAppIds. Here only the whole marker stands for the scripting tool's own values.
///
/// A null output pointer gives VQSRV_RC_InvalidParameter and nothing is written. The arrays are null when there are
/// no entries, and after any other failure; running out of memory for them gives 2.
REDOZUZO_API int CompareAppIds(const char* hostAppId, const char* hostAppName, const char* salt, char*** ids,
                               char*** names, uint32_t* count, bool** inTPM, bool** inZarn);

/// Any of the arrays may be null.
REDOZUZO_API void FreeCompareAppIds(char** ids, char** names, bool* inTPM, bool* inZarn, int32_t count);

// --- Sessions ---

/// Logs in with the application's token, which rotates. The caller releases the two texts with free, and ends the
/// session by deleting its location.
///
/// Gives 2 for an inactive account and 1 after an exception, without writing the outputs. Otherwise it gives 0, even
/// when the login failed: only a token that is neither null nor empty tells of success.
REDOZUZO_API int GetSessionID(const char* hostAppId, const char* hostAppName, const char* salt, char** sessionToken,
                              char** sessionLocation);

REDOZUZO_END_C

#ifdef __cplusplus
/// Writes the text, which must not be null, and a line end to the standard output; gives -1 on failure. The extension
/// module binds to its C++ symbol.
REDOZUZO_API int printDebug(char* text);
#endif
