// The two ways in which a host application gets a token: a new account, or its old one recreated.

#include <redozuzo/hostapp/Accounts.hpp>

#include "foundation/JsonWriter.h"
#include "foundation/Secret.h"
#include "foundation/Trace.h"
#include "hostapp/AccountReplies.h"
#include "hostapp/AccountSteps.h"

#include <redozuzo/vnic/TokenStore.hpp>

namespace Zarn::VNIC {
namespace {

using vqstl::CStrA;

/// The application that is to get a token, and the user who vouches for it.
struct Applicant {
    const CStrA& id;
    const CStrA& name;
    const CStrA& salt;
    LoginOptions user;

    bool IsValid() const { return AreValid(id, &name, user) && !salt.empty(); }
};

VQSRV_RC PostIdentity(const Operation& op, const Applicant& app, redfish::Client& client, const CStrA& path,
                      redfish::Response& response)
{
    const secret::Chars body = json::WriteObject({{"HostAppName", app.name.view()}, {"HostAppId", app.id.view()}});
    const VQSRV_RC rc = client.Transaction("POST", path.c_str(), nullptr, body.data(), body.size(), &response);
    if (rc != VQSRV_RC_Success) {
        VQ_LOG(Error, "VNIC::%s :hostAppId:%s Redfish Post failed: %s (%d)\n", op.Logger().methodName.c_str(),
               op.ShortKey(), redfish::GetErrorMessage(rc), rc);
    }
    return rc;
}

VQSRV_RC CreateAccount(const Operation& op, const Applicant& app, redfish::Client& client, CStrA& token)
{
    if (const VQSRV_RC rc = RedfishLogin(app.id, app.name, app.user, client); rc != VQSRV_RC_Success)
        return op.Fail("RedfishLogin failed", rc);

    redfish::Response response;
    if (const VQSRV_RC rc = PostIdentity(op, app, client, APP_ACCOUNTS_ZARN_PATH, response); rc != VQSRV_RC_Success)
        return rc;
    if (const VQSRV_RC rc = IsValidRedfishResponse(app.id, response); rc != VQSRV_RC_Success)
        return op.Fail("IsValidRedfishResponse failed", rc);
    token = response.headers.GetHeader(APP_TOKEN_RESPONSE_HEADER);
    return token.empty() ? op.Fail("App Token not found in Zarn Reponse", VQSRV_RC_NotFound) : VQSRV_RC_Success;
}

VQSRV_RC Register(const Operation& op, const Applicant& app)
{
    if (!app.IsValid())
        return op.Fail("InvalidParameter", VQSRV_RC_InvalidParameter);
    bool registered = false;
    if (const VQSRV_RC rc = IsHostAppRegisteredWithTPMAndZarn(app.id, app.name, app.user, registered);
        rc != VQSRV_RC_Success)
        return op.Fail("IsHostAppRegisteredWithTPMAndZarn failed", rc);
    if (registered)
        return op.Fail("AppId already registered! Cannot Proceed", VQSRV_RC_AppIdAlreadyRegistered);

    redfish::Client client;
    CStrA token;
    const secret::WipeAtExit wipe(token);
    if (const VQSRV_RC rc = CreateAccount(op, app, client, token); rc != VQSRV_RC_Success)
        return rc;
    if (const VQSRV_RC rc = SaveAppToken(app.id, token, app.salt); rc != VQSRV_RC_Success)
        return op.Fail("SaveAppToken Failed", rc);
    return op.End();
}

VQSRV_RC RecreateAccount(const Operation& op, const Applicant& app, redfish::Client& client, const CStrA& accountId,
                         CStrA& token)
{
    const auto path = AccountPath(op, accountId, APP_ACCOUNT_REACREATE);
    if (!path)
        return VQSRV_RC_InvalidData;

    redfish::Response response;
    const secret::WipeAtExit wipe(response.body);
    if (const VQSRV_RC rc = PostIdentity(op, app, client, *path, response); rc != VQSRV_RC_Success)
        return rc;
    if (const VQSRV_RC rc = IsValidRedfishResponse(app.id, response); rc != VQSRV_RC_Success)
        return op.Fail("VNIC::ReactivateAppToken IsValidRedfishResponse failed", rc);
    return ReadRecreatedToken(op, response, token);
}

VQSRV_RC Reactivate(const Operation& op, const Applicant& app)
{
    if (!app.IsValid())
        return op.Fail("InvalidParameter", VQSRV_RC_InvalidParameter);

    redfish::Client client;
    AppAccountMap accounts;
    if (const VQSRV_RC rc = GetAppAccountIdsFromZARN(app.id, app.name, app.user, client, accounts);
        rc != VQSRV_RC_Success)
        return op.Fail("ReactivateAppToken GetAppAccountsFromZARN failed", rc);
    const CStrA* const accountId = FindAccount(accounts, app.id, &app.name);
    if (accountId == nullptr)
        return op.Fail("AppId not present in Zarn to regenerate taken", VQSRV_RC_AppIdPresentInZarn);
    op.Info("App account id found");

    CStrA token;
    const secret::WipeAtExit wipe(token);
    if (const VQSRV_RC rc = RecreateAccount(op, app, client, *accountId, token); rc != VQSRV_RC_Success)
        return rc;
    if (const VQSRV_RC rc = SaveAppToken(app.id, token, app.salt); rc != VQSRV_RC_Success)
        return op.Fail("ReactivateAppToken SaveAppToken failed for recreated app account", rc);
    VQ_LOG(Info, "Recreated appToken saved successfully\n");
    return op.End();
}

} // namespace

VQSRV_RC GenerateAndSaveAppToken(const CStrA& hostAppId, const CStrA& hostAppName, const CStrA& salt,
                                 const CStrA& userName, const CStrA& password)
{
    const Operation op(hostAppId, VNIC, "GenerateAndSaveAppToken");
    return op.Run([&] {
        return Register(op, {hostAppId, hostAppName, salt, {.userName = userName, .password = password}});
    });
}

VQSRV_RC ReactivateAppToken(const CStrA& hostAppId, const CStrA& hostAppName, const CStrA& salt, const CStrA& userName,
                            const CStrA& password)
{
    const Operation op(hostAppId, VNIC, "ReactivateAppToken");
    return op.Run([&] {
        return Reactivate(op, {hostAppId, hostAppName, salt, {.userName = userName, .password = password}});
    });
}

} // namespace Zarn::VNIC
