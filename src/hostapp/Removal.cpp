// Taking a host application off the processor, and then off the host.

#include <redozuzo/hostapp/Accounts.hpp>

#include "foundation/Trace.h"
#include "hostapp/AccountSteps.h"

#include <redozuzo/vnic/TokenStore.hpp>

namespace Zarn::VNIC {
namespace {

using vqstl::CStrA;

VQSRV_RC SendDelete(const Operation& op, const CStrA& hostAppId, redfish::Client& client, const CStrA& path)
{
    redfish::Response response;
    if (const VQSRV_RC rc = client.Transaction("DELETE", path.c_str(), nullptr, nullptr, 0, &response);
        rc != VQSRV_RC_Success) {
        VQ_LOG(Error, "VNIC::RemoveAppTokenZARN : hostAppId:%s, ERROR: Post %s failed: %s (%d)\n", op.ShortKey(),
               path.c_str(), redfish::GetErrorMessage(rc), rc);
        return rc;
    }
    if (const VQSRV_RC rc = IsValidRedfishResponse(hostAppId, response); rc != VQSRV_RC_Success)
        return op.Fail("IsValidRedfishResponse failed", rc);
    return op.End();
}

/// With a name, one session serves the listing and the deletion. Without, each has its own.
VQSRV_RC RemoveAccount(const Operation& op, const CStrA& hostAppId, const CStrA* hostAppName,
                       const LoginOptions& options)
{
    redfish::Client client;
    AppAccountMap accounts;
    const VQSRV_RC listed = hostAppName != nullptr
                                ? GetAppAccountIdsFromZARN(hostAppId, *hostAppName, options, client, accounts)
                                : GetAppAccountIdsFromZARN(hostAppId, options, accounts);
    if (listed != VQSRV_RC_Success)
        return op.Fail("GetAppAccountsFromZARN failed", listed);

    const CStrA* const accountId = FindAccount(accounts, hostAppId, hostAppName);
    if (accountId == nullptr) {
        op.Error("AppId not present in Zarn");
        return VQSRV_RC_Success;
    }
    const auto path = AccountPath(op, *accountId, "/");
    if (!path)
        return VQSRV_RC_InvalidData;

    if (hostAppName == nullptr) {
        if (const VQSRV_RC rc = RedfishLogin(hostAppId, options, client); rc != VQSRV_RC_Success)
            return op.Fail("RedfishLogin failed", rc);
    }
    return SendDelete(op, hostAppId, client, *path);
}

VQSRV_RC RemoveAccountAndToken(const Operation& op, const CStrA& hostAppId, const CStrA* hostAppName,
                               const LoginOptions& options)
{
    if (!AreValid(hostAppId, hostAppName, options))
        return op.Fail("InvalidParameter", VQSRV_RC_InvalidParameter);

    const VQSRV_RC removed = hostAppName != nullptr ? RemoveAppTokenZARN(hostAppId, *hostAppName, options)
                                                    : RemoveAppTokenZARN(hostAppId, options);
    // A mistyped password must not cost a working token. Any other failure may be why the token has to go.
    if (removed == VQSRV_RC_AccessDenied && !options.useSalt)
        return op.Fail("RemoveAppTokenZARN failed", removed);
    if (removed != VQSRV_RC_Success)
        op.Warning("RemoveAppTokenZARN failed");

    if (const VQSRV_RC rc = RemoveAppTokenTPM(hostAppId); rc != VQSRV_RC_Success)
        return op.Fail("RemoveAppTokenTPM failed", rc);
    return op.End();
}

} // namespace

VQSRV_RC RemoveAppTokenZARN(const CStrA& hostAppId, const CStrA& hostAppName, const LoginOptions& options)
{
    const Operation op(hostAppId, VNIC, "RemoveAppTokenZARN");
    return op.Run([&] { return RemoveAccount(op, hostAppId, &hostAppName, options); });
}

VQSRV_RC RemoveAppTokenZARN(const CStrA& hostAppId, const LoginOptions& options)
{
    const Operation op(hostAppId, VNIC, "RemoveAppTokenZARN with creds");
    return op.Run([&] { return RemoveAccount(op, hostAppId, nullptr, options); });
}

VQSRV_RC RemoveAppToken(const CStrA& hostAppId, const CStrA& hostAppName, const LoginOptions& options)
{
    const Operation op(hostAppId, VNIC, "RemoveAppToken");
    return op.Run([&] { return RemoveAccountAndToken(op, hostAppId, &hostAppName, options); });
}

VQSRV_RC RemoveAppToken(const CStrA& hostAppId, const LoginOptions& options)
{
    const Operation op(hostAppId, VNIC, "RemoveAppToken with creds");
    return op.Run([&] { return RemoveAccountAndToken(op, hostAppId, nullptr, options); });
}

VQSRV_RC RemoveAppToken(const CStrA& hostAppId, const CStrA& hostAppName, const CStrA& salt)
{
    const Operation op(hostAppId, VNIC, "RemoveAppToken(salt)");
    return op.Run(
        [&] { return op.End(RemoveAppToken(hostAppId, hostAppName, LoginOptions{.salt = salt, .useSalt = true})); });
}

VQSRV_RC RemoveAppTokenWithCreds(const CStrA& hostAppId, const CStrA& userName, const CStrA& password)
{
    const Operation op(hostAppId, VNIC, "RemoveAppToken with Zarn credentials");
    return op.Run([&] { return op.End(RemoveAppToken(hostAppId, {.userName = userName, .password = password})); });
}

} // namespace Zarn::VNIC
