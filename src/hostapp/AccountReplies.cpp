#include "hostapp/AccountReplies.h"

#include "foundation/JsonMembers.h"

#include <redozuzo/foundation/Util.h>

namespace Zarn::VNIC {
namespace {

using vqstl::CStrA;

constexpr std::size_t TokenLength = 32;

void AddAccount(const vqsrv::JSValue& member, AppAccountMap& accounts)
{
    const auto accountId = json::StringMember(&member, "Id");
    const auto hostAppId = json::StringMember(&member, "HostAppId");
    const auto hostAppName = json::StringMember(&member, "HostAppName");
    if (accountId && hostAppId && hostAppName)
        accounts[CStrA(*accountId)] = {CStrA(*hostAppId), CStrA(*hostAppName)};
}

/// The reply does not say which argument is the token: it is the last text of a token's length.
void TakeTokenArguments(const Operation& op, const vqsrv::JSValue& message, CStrA& token)
{
    const vqsrv::JSValue* const arguments = json::ArrayMember(&message, MESSAGE_ARGS);
    if (arguments == nullptr)
        return;
    for (const vqsrv::JSValue& argument : arguments->GetArray()) {
        if (!argument.IsString() || argument.GetStringLength() != TokenLength)
            continue;
        token._assign(argument.GetString(), TokenLength);
        SecureZeroMemory(const_cast<char*>(argument.GetString()), TokenLength); // the document's own copy
        op.Info("Successfully received reactivated AppToken from Zarn ****************************%s",
                token.c_str() + TokenLength - ShortKeyLength);
    }
}

} // namespace

VQSRV_RC ReadAccounts(const Operation& op, const redfish::Response& response, AppAccountMap& accounts)
{
    vqsrv::JSDocument collection;
    if (!response.GetJSON(collection))
        return op.Fail("GetJSON failed, Invalid JSON", VQSRV_RC_InvalidDataFormat);
    const vqsrv::JSValue* const members = json::ArrayMember(&collection, "Members");
    if (members == nullptr)
        return op.Fail("\"Members\" not found or is not an array in the response.", VQSRV_RC_InvalidData);
    for (const vqsrv::JSValue& member : members->GetArray())
        AddAccount(member, accounts);
    return VQSRV_RC_Success;
}

VQSRV_RC ReadRecreatedToken(const Operation& op, const redfish::Response& response, CStrA& token)
{
    vqsrv::JSDocument reply;
    if (!response.GetJSON(reply))
        return op.Fail("VNIC::ReactivateAppToken GetJSON failed, Invalid JSON", VQSRV_RC_InvalidDataFormat);
    const vqsrv::JSValue* const outcome = json::ObjectMember(&reply, sERROR);
    if (outcome == nullptr)
        return op.Fail("\"error\" not found in the response.", VQSRV_RC_InvalidData);
    const vqsrv::JSValue* const messages = json::ArrayMember(outcome, EXTENDEDINFO);
    if (messages == nullptr)
        return op.Fail("\"Message.ExtendedInfo\" not found in the response.", VQSRV_RC_InvalidData);

    for (const vqsrv::JSValue& message : messages->GetArray())
        TakeTokenArguments(op, message, token);
    if (token.empty())
        return op.Fail("Reactivated AppToken not found in Zarn Reponse", VQSRV_RC_NotFound);
    return VQSRV_RC_Success;
}

} // namespace Zarn::VNIC
