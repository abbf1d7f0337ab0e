// Logging in over the virtual NIC, and reading the processor's application accounts.

#include <redozuzo/hostapp/Accounts.hpp>

#include "foundation/Secret.h"
#include "foundation/Trace.h"
#include "hostapp/AccountReplies.h"
#include "hostapp/AccountSteps.h"
#include "redfish/Status.h"

#include <redozuzo/vnic/TokenStore.hpp>
#include <redozuzo/vnic/VNIC.hpp>

#include <algorithm>

namespace Zarn::VNIC {
namespace {

using redfish::GetErrorMessage;
using vqstl::CStrA;

VQSRV_RC Authenticate(const CStrA& hostAppId, const CStrA* hostAppName, const LoginOptions& options,
                      redfish::Client& client)
{
    if (!options.useSalt)
        return client.Login(options.userName.c_str(), options.password.c_str());
    const redfish::AppId id(hostAppId);
    return hostAppName != nullptr ? client.Login(id, *hostAppName, options.salt) : client.Login(id, options.salt);
}

VQSRV_RC LogIn(const Operation& op, const CStrA& hostAppId, const CStrA* hostAppName, const LoginOptions& options,
               redfish::Client& client)
{
    if (const VQSRV_RC rc = ReadyToUse(); rc != VQSRV_RC_Success)
        return op.Fail("ReadyToUse failed", rc);
    if (const VQSRV_RC rc = client.SetServerName(VNIC_SERVER.c_str()); rc != VQSRV_RC_Success) {
        VQ_LOG(Error, "VNIC::RedfishLogin: SetServerName failed, %s (%d)\n", GetErrorMessage(rc), rc);
        return rc;
    }
    if (const VQSRV_RC rc = Authenticate(hostAppId, hostAppName, options, client); rc != VQSRV_RC_Success) {
        VQ_LOG(Error, "VNIC::RedfishLogin with %s: Redfish login failed: %s (%d)\n",
               options.useSalt ? "salt" : "UID and PWD", GetErrorMessage(rc), rc);
        return rc;
    }
    return op.End();
}

VQSRV_RC ListAccounts(const Operation& op, const CStrA& hostAppId, redfish::Client& client, AppAccountMap& accounts)
{
    const CStrA path = APP_ACCOUNTS_ZARN_PATH + "?$expand=.";
    redfish::Response response;
    if (const VQSRV_RC rc = client.Transaction("GET", path.c_str(), nullptr, nullptr, 0, &response);
        rc != VQSRV_RC_Success) {
        VQ_LOG(Error, "VNIC::GetAppAccountIdsFromZARN : ERROR: Get %s failed: %s (%d)\n", path.c_str(),
               GetErrorMessage(rc), rc);
        return rc;
    }
    if (const VQSRV_RC rc = IsValidRedfishResponse(hostAppId, response); rc != VQSRV_RC_Success)
        return op.Fail("IsValidRedfishResponse failed", rc);
    const VQSRV_RC rc = ReadAccounts(op, response, accounts);
    return rc == VQSRV_RC_Success ? op.End() : rc;
}

} // namespace

LoginOptions::~LoginOptions()
{
    secret::Wipe(salt);
    secret::Wipe(password);
}

VQSRV_RC IsValidRedfishResponse(const CStrA& hostAppId, const redfish::Response& response)
{
    const Operation op(hostAppId, VNIC, "IsValidRedfishResponse");
    return op.Run([&]() -> VQSRV_RC {
        if (!response.IsJSON())
            return op.Fail("Response is not JSON Format", VQSRV_RC_InvalidDataFormat);
        if (http::IsPlainSuccess(response.status))
            return op.End();
        VQ_LOG(Error, "VNIC::IsValidRedfishResponse: hostAppId:%s ERROR: Response not OK, %d\n", op.ShortKey(),
               response.status);
        return VQSRV_RC_HttpErrorStatus;
    });
}

VQSRV_RC RedfishLogin(const CStrA& hostAppId, const CStrA& hostAppName, const LoginOptions& options,
                      redfish::Client& client)
{
    const Operation op(hostAppId, VNIC, "RedfishLogin");
    return op.Run([&] { return LogIn(op, hostAppId, &hostAppName, options, client); });
}

VQSRV_RC RedfishLogin(const CStrA& hostAppId, const LoginOptions& options, redfish::Client& client)
{
    const Operation op(hostAppId, VNIC, "RedfishLogin with creds");
    return op.Run([&] { return LogIn(op, hostAppId, nullptr, options, client); });
}

VQSRV_RC GetAppAccountIdsFromZARN(const CStrA& hostAppId, const CStrA& hostAppName, const LoginOptions& options,
                                  redfish::Client& client, AppAccountMap& accounts)
{
    const Operation op(hostAppId, VNIC, "GetAppAccountIdsFromZARN");
    return op.Run([&] {
        if (const VQSRV_RC rc = RedfishLogin(hostAppId, hostAppName, options, client); rc != VQSRV_RC_Success)
            return op.Fail("RedfishLogin failed", rc);
        return ListAccounts(op, hostAppId, client, accounts);
    });
}

VQSRV_RC GetAppAccountIdsFromZARN(const CStrA& hostAppId, const LoginOptions& options, AppAccountMap& accounts)
{
    const Operation op(hostAppId, VNIC, "GetAppAccountIdsFromZARN with creds");
    return op.Run([&] {
        redfish::Client client;
        if (const VQSRV_RC rc = RedfishLogin(hostAppId, options, client); rc != VQSRV_RC_Success)
            return op.Fail("RedfishLogin failed", rc);
        return ListAccounts(op, hostAppId, client, accounts);
    });
}

VQSRV_RC GetAppIdsFromZARN(const CStrA& hostAppId, const CStrA& hostAppName, const LoginOptions& options,
                           std::vector<AppIdAndName>& apps)
{
    const Operation op(hostAppId, VNIC, "GetAppIdsFromZARN");
    return op.Run([&] {
        redfish::Client client;
        AppAccountMap accounts;
        if (const VQSRV_RC rc = GetAppAccountIdsFromZARN(hostAppId, hostAppName, options, client, accounts);
            rc != VQSRV_RC_Success)
            return op.Fail("GetAppAccountsFromZARN failed", rc);
        for (auto& [accountId, app] : accounts)
            apps.push_back(std::move(app));
        return op.End();
    });
}

VQSRV_RC AppIdExistsInZARN(const CStrA& hostAppId, const CStrA& hostAppName, const LoginOptions& options, bool& exists)
{
    const Operation op(hostAppId, VNIC, "AppIdExistsInZARN");
    return op.Run([&]() -> VQSRV_RC {
        std::vector<AppIdAndName> apps;
        if (const VQSRV_RC rc = GetAppIdsFromZARN(hostAppId, hostAppName, options, apps); rc != VQSRV_RC_Success)
            return op.Fail("GetAppIdsFromZARN failed", rc);
        exists = std::any_of(apps.begin(), apps.end(),
                             [&](const AppIdAndName& app) { return IsSameApplication(app.first, hostAppId); });
        op.Info(exists ? "Success : AppId Present in ZARN" : "Success : AppId not Present in ZARN");
        return VQSRV_RC_Success;
    });
}

VQSRV_RC IsHostAppRegisteredWithTPMAndZarn(const CStrA& hostAppId, const CStrA& hostAppName,
                                           const LoginOptions& options, bool& registered)
{
    const Operation op(hostAppId, VNIC, "IsHostAppRegisteredWithTPMAndZarn");
    return op.Run([&]() -> VQSRV_RC {
        if (!AreValid(hostAppId, &hostAppName, options))
            return op.Fail("InvalidParameter", VQSRV_RC_InvalidParameter);

        bool inTPM = false;
        if (const VQSRV_RC rc = AppIdExistsInTPM(hostAppId, inTPM); rc != VQSRV_RC_Success)
            return op.Fail("AppIdExistsInTPM failed", rc);
        bool inZarn = false;
        if (const VQSRV_RC rc = AppIdExistsInZARN(hostAppId, hostAppName, options, inZarn); rc != VQSRV_RC_Success)
            return op.Fail("appIdExistsInZARN failed", rc);

        if (inTPM && !inZarn)
            return op.Fail("AppId Present in TPM but not in ZARN", VQSRV_RC_AppIdPresentInTPM);
        if (inZarn && !inTPM)
            return op.Fail("AppId Present in Zarn but not in TPM", VQSRV_RC_AppIdPresentInZarn);
        registered = inTPM;
        op.Info(registered ? "Success : AppId Present in both ZARN and TPM"
                           : "Success : AppId not Present in both ZARN and TPM");
        return VQSRV_RC_Success;
    });
}

} // namespace Zarn::VNIC
