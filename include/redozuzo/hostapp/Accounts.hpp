// Host applications and their accounts on the management processor.
//
// A registered application has two records: its account on the processor and its token in the host's token store.
// The functions here create, renew, compare and remove them over the virtual NIC.
//
// What holds for all of them:
// - A host-application id is a GUID text of 36 characters. Two ids denote the same application when their last four
//   characters are equal, letter case included.
// - They need root, and block for as long as ReadyToUse and the processor's answers take.
// - A failed login gives its own code: VQSRV_RC_AccessDenied for a refused password or token,
//   VQSRV_RC_InactiveAppAccount for an account that must be reactivated.
// - A reply that is not JSON gives VQSRV_RC_InvalidDataFormat, and one of the wrong shape VQSRV_RC_InvalidData.
// - An exception from below gives VQSRV_RC_ExceptionCaught.
// - They keep no state and take no lock. Every session that they open on a client of their own is closed again.
//   Token logins of one application must not overlap, since each rotates its token.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/foundation/vqstl/string.hpp>
#include <redozuzo/redfish/Client.hpp>

#include <map>
#include <utility>
#include <vector>

namespace Zarn::VNIC {

/// How to log in: with the application's stored token, which the salt unlocks, or as a user of the processor.
struct REDOZUZO_API LoginOptions {
    /// Wipes the salt and the password.
    ~LoginOptions();

    vqstl::CStrA salt{};
    vqstl::CStrA userName{};
    vqstl::CStrA password{};
    bool useSalt = false;
};

/// One host application, and the sides that know it.
struct AppIdComparisonInfo {
    vqstl::CStrA hostAppId;
    vqstl::CStrA hostAppName; ///< as the account gives it; "NA" without an account
    bool presentInTPM = false;
    bool presentInZarn = false;
};

/// A host application's id and name.
using AppIdAndName = std::pair<vqstl::CStrA, vqstl::CStrA>;

/// The accounts, by their Id in the processor's collection.
using AppAccountMap = std::map<vqstl::CStrA, AppIdAndName>;

// --- Access to the accounts ---

/// Succeeds for a JSON reply with a status of 200 to 206. Any other media type gives VQSRV_RC_InvalidDataFormat,
/// whatever the status; any other status gives VQSRV_RC_HttpErrorStatus.
REDOZUZO_API VQSRV_RC IsValidRedfishResponse(const vqstl::CStrA& hostAppId, const redfish::Response& response);

/// Points a client that has no server yet at the virtual NIC, and logs it in. A token login with a name rotates the
/// stored token; one without sends it as it is.
REDOZUZO_API VQSRV_RC RedfishLogin(const vqstl::CStrA& hostAppId, const vqstl::CStrA& hostAppName,
                                   const LoginOptions& options, redfish::Client& client);
REDOZUZO_API VQSRV_RC RedfishLogin(const vqstl::CStrA& hostAppId, const LoginOptions& options, redfish::Client& client);

/// Logs in as RedfishLogin does and adds the processor's accounts to the map; members of the collection that lack
/// their Id, id or name are left out. The caller's client stays logged in.
REDOZUZO_API VQSRV_RC GetAppAccountIdsFromZARN(const vqstl::CStrA& hostAppId, const vqstl::CStrA& hostAppName,
                                               const LoginOptions& options, redfish::Client& client,
                                               AppAccountMap& accounts);
REDOZUZO_API VQSRV_RC GetAppAccountIdsFromZARN(const vqstl::CStrA& hostAppId, const LoginOptions& options,
                                               AppAccountMap& accounts);

/// Appends the id and name of every account, in ascending order of the account Id.
REDOZUZO_API VQSRV_RC GetAppIdsFromZARN(const vqstl::CStrA& hostAppId, const vqstl::CStrA& hostAppName,
                                        const LoginOptions& options, std::vector<AppIdAndName>& apps);

/// Whether the application has an account, under whichever name. A failure leaves `exists` as it was.
REDOZUZO_API VQSRV_RC AppIdExistsInZARN(const vqstl::CStrA& hostAppId, const vqstl::CStrA& hostAppName,
                                        const LoginOptions& options, bool& exists);

/// Whether the application has both a token and an account, or neither. A token alone gives
/// VQSRV_RC_AppIdPresentInTPM, an account alone VQSRV_RC_AppIdPresentInZarn. A failure leaves `registered` as it was.
REDOZUZO_API VQSRV_RC IsHostAppRegisteredWithTPMAndZarn(const vqstl::CStrA& hostAppId, const vqstl::CStrA& hostAppName,
                                                        const LoginOptions& options, bool& registered);

// --- Registration ---

/// Creates the application's account on a user's authority, and stores its token under the salt. An application that
/// either side knows already gives VQSRV_RC_AppIdAlreadyRegistered or a code of IsHostAppRegisteredWithTPMAndZarn.
/// When the token cannot be stored the account stays, and ReactivateAppToken gets a new token for it.
REDOZUZO_API VQSRV_RC GenerateAndSaveAppToken(const vqstl::CStrA& hostAppId, const vqstl::CStrA& hostAppName,
                                              const vqstl::CStrA& salt, const vqstl::CStrA& userName,
                                              const vqstl::CStrA& password);

/// Has the processor recreate the account with this id and name, and stores its new token under the salt. Gives
/// VQSRV_RC_AppIdPresentInZarn, despite that code's name, when there is no such account.
REDOZUZO_API VQSRV_RC ReactivateAppToken(const vqstl::CStrA& hostAppId, const vqstl::CStrA& hostAppName,
                                         const vqstl::CStrA& salt, const vqstl::CStrA& userName,
                                         const vqstl::CStrA& password);

// --- Comparison ---

/// Logs in with the application's token and replaces the rows: first one for each id in its token file, then one for
/// each account that none of those matches. Invalid arguments leave the rows alone; any other failure empties them.
REDOZUZO_API VQSRV_RC CompareAppIds(const vqstl::CStrA& hostAppId, const vqstl::CStrA& hostAppName,
                                    const vqstl::CStrA& salt, std::vector<AppIdComparisonInfo>& rows);

// --- Removal ---

/// Deletes the first account with this id and, where one is given, this name. Having none is a success.
REDOZUZO_API VQSRV_RC RemoveAppTokenZARN(const vqstl::CStrA& hostAppId, const vqstl::CStrA& hostAppName,
                                         const LoginOptions& options);
REDOZUZO_API VQSRV_RC RemoveAppTokenZARN(const vqstl::CStrA& hostAppId, const LoginOptions& options);

/// Deletes the account, then the token. A refused user name and password give VQSRV_RC_AccessDenied, and the token
/// stays. After any other failure to delete the account, a wrong salt included, the token is removed all the same
/// and the result is that of its removal: this is how a token that no longer works is cleared.
REDOZUZO_API VQSRV_RC RemoveAppToken(const vqstl::CStrA& hostAppId, const vqstl::CStrA& hostAppName,
                                     const LoginOptions& options);
REDOZUZO_API VQSRV_RC RemoveAppToken(const vqstl::CStrA& hostAppId, const LoginOptions& options);

/// RemoveAppToken with the application's own token.
REDOZUZO_API VQSRV_RC RemoveAppToken(const vqstl::CStrA& hostAppId, const vqstl::CStrA& hostAppName,
                                     const vqstl::CStrA& salt);

/// RemoveAppToken on a user's authority, whatever the account's name.
REDOZUZO_API VQSRV_RC RemoveAppTokenWithCreds(const vqstl::CStrA& hostAppId, const vqstl::CStrA& userName,
                                              const vqstl::CStrA& password);

} // namespace Zarn::VNIC
