#include <redozuzo/redfish/Transport.hpp>

#include "foundation/CredentialText.h"
#include "foundation/JsonWriter.h"
#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "redfish/HttpText.h"
#include "redfish/Location.h"

#include <redozuzo/redfish/Client.hpp>
#include <redozuzo/vnic/Constants.hpp>

using vqstl::CStrA;

namespace redfish {

VQSRV_RC Transport::UseCredentials(const VQSRV_CREDENTIALS* given)
{
    VQ_LOG(Detail, "redfish::Transport::UseCredentials: CredentialType = %u\n", given->CredentialType);
    return credentials.Load(*given);
}

VQSRV_RC Transport::Login()
{
    switch (credentials->CredentialType) {
    case PELL_CredentialType_None:
        VQ_LOG(Detail, "redfish::Transport::Login: Not using credentials\n");
        return VQSRV_RC_Success;
    case PELL_CredentialType_ObscuredUserAndPassword:
        return LoginWithPassword();
    case PELL_CredentialType_PublicKey:
        VQ_LOG(Error, "redfish::Transport::Login: Unexpected certificate credentials\n");
        return VQSRV_RC_NotSupported;
    case PELL_CredentialType_SessionToken:
        return AdoptSessionToken();
    default:
        VQ_LOG(Error, "redfish::Transport::Login: Invalid credential type (%u)\n", credentials->CredentialType);
        return VQSRV_RC_NotSupported;
    }
}

/// An empty text has no scrambled form, and is acceptable only while security is off.
bool Transport::Withholds(const char* scrambled) const
{
    return m_client.m_SecurityDisabled && scrambled == nullptr;
}

VQSRV_RC Transport::LoginWithPassword()
{
    const auto plain = [this](const char* scrambled) {
        return secret::CredentialText(Withholds(scrambled) ? ustrdup("") : DecodeCredentialData(scrambled));
    };
    const secret::CredentialText userName = plain(credentials->pszUserName);
    const secret::CredentialText password = plain(credentials->pszPassword);
    if (!userName || !password) {
        VQ_LOG(Error, "redfish::Transport::Login: Invalid credential encoding\n");
        return VQSRV_RC_AccessDenied;
    }
    return CreateSession(userName.get(), password.get());
}

VQSRV_RC Transport::CreateSession(const char* userName, const char* password)
{
    VQ_LOG(Detail, "redfish::Transport::Login: Creating session\n");
    secret::Chars body = json::WriteObject({{"UserName", userName}, {"Password", password}});
    body.push_back('\0');

    Response response;
    const VQSRV_RC rc = m_client.Post(Zarn::VNIC::SESSION_PATH.c_str(), body.data(), &response);
    ExtractSessionInfoFromLoginResponse(response);
    if (rc != VQSRV_RC_Success)
        VQ_LOG(Error, "redfish::Transport::Login: Login failed with error : %d\n", rc);
    return rc;
}

VQSRV_RC Transport::AdoptSessionToken()
{
    const std::string_view field(credentials->szToken, VQSRV_MaxTokenLength);
    const std::string_view token = text::UpToZero(field.substr(0, credentials->cchToken));
    if (token.empty()) {
        VQ_LOG(Error, "redfish::Transport::Login: Invalid session token\n");
        return VQSRV_RC_NotSupported;
    }
    VQ_LOG(Detail, "redfish::Transport::Login: Using existing session\n");
    m_client.sessionAuthToken = CStrA(token);
    m_client.ownsSession = false;
    return VQSRV_RC_Success;
}

void Transport::ExtractSessionInfoFromLoginResponse(const Response& response)
{
    if (response.result != VQSRV_RC_Success)
        return;
    if (const CStrA location = response.headers.GetHeader("Location"); !location.empty())
        m_client.sessionLocation = CStrA(http::PathOfAbsoluteLocation(location).value_or(location));
    if (CStrA token = response.headers.GetHeader(http::TokenHeader); !token.empty()) {
        m_client.sessionAuthToken.swap(token);
        secret::Wipe(token);
    }
}

void Transport::AddSessionToken(Request& request) const
{
    if (!m_client.sessionAuthToken.empty())
        request.headers.AddHeader(http::TokenHeader, m_client.sessionAuthToken, true);
}

VQSRV_RC Transport::Logout()
{
    if (m_client.sessionAuthToken.empty())
        return VQSRV_RC_Success;
    if (m_client.sessionLocation.empty())
        return VQSRV_RC_NotSupported;

    Response response;
    const VQSRV_RC rc =
        m_client.Transaction("DELETE", m_client.sessionLocation.c_str(), nullptr, nullptr, 0, &response);
    VQ_LOG(Info, "Transport Logout() end ERRORCODE -(%d) \n", rc);
    return rc;
}

bool Transport::IsOK()
{
    return false;
}

VQSRV_RC Transport::Transaction(Request* /*request*/, Response* /*response*/)
{
    return VQSRV_RC_NotSupported;
}

} // namespace redfish
