// The logins of a registered host application, with its stored token or with the token computed from it.

#include <redozuzo/redfish/Client.hpp>

#include "foundation/JsonWriter.h"
#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "foundation/Wire.h"
#include "redfish/HttpText.h"
#include "redfish/Status.h"
#include "vnic/Operation.h"
#include "vnic/tokenstore/TPMRequestHandler.h"

namespace redfish {
namespace {

using namespace Zarn::VNIC;
using vqstl::CStrA;

constexpr CStrA FullLoginModule = "Client with app id, app name & salt";
constexpr CStrA ShortLoginModule = "Client app id & salt";

/// The member that marks a token as computed. A processor that does not know it names it in its refusal.
constexpr std::string_view ComputedMark = "ComputedAT";

/// One login, with the secrets that it handles.
class TokenLogin {
public:
    /// Without a name, the stored token is sent as it is.
    TokenLogin(Client& client, const Operation& op, const CStrA& id, const CStrA* name, const CStrA& salt)
        : m_client(client), m_op(op), m_id(id), m_name(name), m_salt(salt)
    {
    }

    VQSRV_RC Run()
    {
        if (const VQSRV_RC rc = CheckPreconditions(); rc != VQSRV_RC_Success)
            return rc;
        if (const VQSRV_RC rc = TPMRequestHandler().RetrieveAppToken(m_id, m_salt, m_stored); rc != VQSRV_RC_Success)
            return m_op.Fail("RetrieveAppToken failed", rc);
        if (const VQSRV_RC rc = m_name != nullptr ? SendComputedToken() : Send(m_stored); rc != VQSRV_RC_Success)
            return rc;
        return AdoptSession();
    }

private:
    VQSRV_RC CheckPreconditions() const
    {
        if (!m_client.pTransport)
            return m_op.Fail("pTransport is not initialized, SetServerName before login", VQSRV_RC_NotConnected);
        if (!m_client.sessionAuthToken.empty())
            return m_op.Fail("Already logged in", VQSRV_RC_NotSupported);
        if (m_id.size() != HostAppIdLength || (m_name != nullptr && m_name->empty()) || m_salt.empty())
            return m_op.Fail("Invalid input parameter", VQSRV_RC_InvalidParameter);
        if (!m_client.isVnic)
            return m_op.Fail("Only vnic login allowed", VQSRV_RC_NotSupported);
        return VQSRV_RC_Success;
    }

    VQSRV_RC SendComputedToken()
    {
        if (const VQSRV_RC rc = ComputeToken(); rc != VQSRV_RC_Success)
            return m_op.Fail("KeyBasedKeyDeriveAppToken failed", rc);

        VQSRV_RC rc = Send(m_computed, {{ComputedMark, true}});
        if (HasRotated()) {
            const VQSRV_RC saved = SaveComputedToken();
            return saved != VQSRV_RC_Success ? saved : rc;
        }
        if (rc != VQSRV_RC_Success && m_response.status != http::Forbidden &&
            text::Contains(m_response.body, ComputedMark)) {
            VQ_LOG(Info, "Redfish::Client::Login try to create session using seed app token and without the "
                         "'ComputedAT' property\n");
            rc = Send(m_stored);
        }
        return m_response.status == http::Forbidden ? VQSRV_RC_InactiveAppAccount : rc;
    }

    VQSRV_RC ComputeToken()
    {
        const wire::ByteSpan token = wire::AsBytes(m_stored);
        const wire::ByteSpan label = wire::AsBytes(*m_name);
        const wire::ByteSpan context = wire::AsBytes(m_id);
        return m_client.KeyBasedKeyDeriveAppToken(token.data(), token.size(), label.data(), label.size(),
                                                  context.data(), context.size(), m_computed);
    }

    /// Posts the token and the application's identity, after any fields given.
    VQSRV_RC Send(const CStrA& token, std::vector<json::Field> fields = {})
    {
        fields.push_back({"AppToken", token.view()});
        fields.push_back({"Signature", EMPTY_SIGNATURE.view()});
        fields.push_back({"DigestType", DIGEST_HASH_NONE.view()});
        if (m_name != nullptr)
            fields.push_back({"HostAppName", m_name->view()});
        fields.push_back({"HostAppId", m_id.view()});

        const secret::Chars body = json::WriteObject(fields);
        const VQSRV_RC rc =
            m_client.Transaction("POST", SESSION_PATH.c_str(), nullptr, body.data(), body.size(), &m_response);
        if (rc != VQSRV_RC_Success) {
            VQ_LOG(Error, "Redfish::Client::Login : ERROR: hostAppId:%s Post %s failed: %s (%d)\n", m_op.ShortKey(),
                   SESSION_PATH.c_str(), GetErrorMessage(rc), rc);
        }
        return rc;
    }

    /// A processor that hands out a session has moved on to the computed token, even if the rest of its reply is odd
    /// or never arrives. The stored token is then worthless.
    bool HasRotated() const
    {
        if (http::IsSuccess(m_response.status) && !SessionToken().empty())
            return true;
        return m_response.result == VQSRV_RC_Success && m_response.IsJSON() && http::IsPlainSuccess(m_response.status);
    }

    VQSRV_RC SaveComputedToken() const
    {
        if (const VQSRV_RC rc = TPMRequestHandler().SaveAppToken(m_id, m_computed, m_salt); rc != VQSRV_RC_Success)
            return m_op.Fail("SaveAppToken Failed for recreated app account", rc);
        VQ_LOG(Info, "Redfish::Client::Login new appToken saved successfully\n");
        return VQSRV_RC_Success;
    }

    VQSRV_RC AdoptSession() const
    {
        if (!m_response.IsJSON())
            return m_op.Fail("Response is not JSON Format", VQSRV_RC_InvalidDataFormat);
        if (!http::IsPlainSuccess(m_response.status)) {
            VQ_LOG(Error, "Redfish::Client::Login : ERROR: hostAppId:%s %s %d\n", m_op.ShortKey(),
                   m_name != nullptr ? "Response:(hidden)" : "Response not OK,", m_response.status);
            return VQSRV_RC_HttpErrorStatus;
        }
        if (SessionToken().empty())
            return m_op.Fail("Response has no X-Auth-Token", VQSRV_RC_InvalidDataFormat);

        m_client.sessionLocation = m_response.headers.GetHeader("Location");
        m_client.sessionAuthToken = CStrA(SessionToken());
        return m_op.End();
    }

    /// Not a copy, which would have to be wiped.
    std::string_view SessionToken() const
    {
        const auto* const header = m_response.headers.find_next(m_response.headers.begin(), http::TokenHeader);
        return header != m_response.headers.end() ? header->second.view() : std::string_view();
    }

    Client& m_client;
    const Operation& m_op;
    const CStrA& m_id;
    const CStrA* m_name;
    const CStrA& m_salt;

    CStrA m_stored;
    CStrA m_computed;
    const secret::WipeAtExit<CStrA> m_wipeStored{m_stored};
    const secret::WipeAtExit<CStrA> m_wipeComputed{m_computed};
    Response m_response;
};

} // namespace

VQSRV_RC Client::Login(const AppId& hostAppId, const CStrA& hostAppName, const CStrA& salt)
{
    const Operation op(hostAppId.text, FullLoginModule, "Login");
    return Finish(op.Run([&] { return TokenLogin(*this, op, hostAppId.text, &hostAppName, salt).Run(); }));
}

VQSRV_RC Client::Login(const AppId& hostAppId, const CStrA& salt)
{
    const Operation op(hostAppId.text, ShortLoginModule, "Login");
    return Finish(op.Run([&] { return TokenLogin(*this, op, hostAppId.text, nullptr, salt).Run(); }));
}

VQSRV_RC Client::Login(const CStrA& idAndSalt)
{
    const std::size_t colon = idAndSalt.find(':');
    if (colon == CStrA::npos)
        return Finish(VQSRV_RC_InvalidParameter);
    return Login(AppId(CStrA(idAndSalt, 0, colon)), idAndSalt.c_str() + colon + 1);
}

} // namespace redfish
