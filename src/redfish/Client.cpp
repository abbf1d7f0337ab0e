// The client's server and session. Its transactions are in ClientTransaction.cpp.

#include <redozuzo/redfish/Client.hpp>

#include "foundation/Owned.h"
#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "foundation/credentials/Record.h"
#include "redfish/LocalTransport.h"
#include "redfish/NetworkTransport.h"

#include <redozuzo/channel/PellSecurity.h>
#include <redozuzo/redfish/URL.hpp>
#include <redozuzo/vnic/Constants.hpp>
#include <redozuzo/vnic/VNIC.hpp>

#include <exception>

namespace redfish {
namespace {

bool NamesTheChannel(std::string_view name)
{
    return text::EqualsNoCase(name, "pell:") || text::EqualsNoCase(name, "local:");
}

/// Of a name only the host and the port count. One that does not parse has neither: what the parser got out of it
/// could well be another server's.
vqsrv::URL ServerOf(const char* name)
{
    vqsrv::URL parsed;
    const secret::WipeAtExit wipe(parsed.password);
    vqsrv::URL server;
    if (parsed.Parse(name)) {
        server.host = parsed.host;
        server.port = parsed.port;
    }
    return server;
}

} // namespace

const char* GetErrorMessage(VQSRV_RC code)
{
    return VQSRV_GetMessage(code);
}

Client::Client(const char* serverName)
{
    if (serverName != nullptr)
        SetServerName(serverName);
}

Client::~Client()
{
    try {
        if (ownsSession)
            Logout();
    } catch (const std::exception& error) {
        VQ_LOG(Error, "redfish::Client: Logout abandoned: %s\n", error.what());
    }
    ForgetSession();
}

VQSRV_RC Client::SetServerName(const char* name)
{
    if (pTransport)
        return Finish(VQSRV_RC_NotSupported);
    if (text::IsNullOrEmpty(name))
        return Finish(VQSRV_RC_InvalidParameter);

    if (text::EqualsNoCase(name, Zarn::VNIC::VNIC_SERVER))
        return Finish(UseVirtualNic());
    if (NamesTheChannel(name))
        pTransport = std::make_unique<LocalTransport>(*this);
    else
        pTransport = std::make_unique<NetworkTransport>(*this, ServerOf(name));
    return Finish(VQSRV_RC_Success);
}

VQSRV_RC Client::UseVirtualNic()
{
    // Not by way of a URL's text, in which an IPv6 address would end at its first colon.
    vqsrv::URL server;
    server.host = Zarn::VNIC::GetIPAddress();
    if (server.host.empty())
        return VQSRV_RC_InvalidServerName;
    server.port = static_cast<std::int32_t>(Zarn::VNIC::GetServicePort());

    pTransport = std::make_unique<NetworkTransport>(*this, std::move(server));
    isVnic = true;
    return VQSRV_RC_Success;
}

VQSRV_RC Client::UseLocalServer(PELL::Channel* channel)
{
    if (pTransport)
        return Finish(VQSRV_RC_NotSupported);
    if (channel == nullptr)
        return Finish(VQSRV_RC_InvalidParameter);
    pTransport = std::make_unique<LocalTransport>(*this, channel);
    return Finish(VQSRV_RC_Success);
}

VQSRV_RC Client::CheckReadyForLogin() const
{
    if (!pTransport)
        return VQSRV_RC_NotConnected;
    return sessionAuthToken.empty() ? VQSRV_RC_Success : VQSRV_RC_NotSupported;
}

VQSRV_RC Client::Login(const VQSRV_CREDENTIALS* credentials)
{
    if (const VQSRV_RC rc = CheckReadyForLogin(); rc != VQSRV_RC_Success)
        return Finish(rc);
    if (credentials == nullptr)
        return Finish(VQSRV_RC_InvalidParameter);
    if (const VQSRV_RC rc = pTransport->UseCredentials(credentials); rc != VQSRV_RC_Success)
        return Finish(rc);

    const VQSRV_RC rc = pTransport->Login();
    if (sessionAuthToken.empty())
        VQ_LOG(Detail, "redfish::Client::Login: No AuthToken generated\n");
    else
        VQ_LOG(Detail, "redfish::Client::Login: AuthToken = (hidden)\n");
    VQ_LOG(Detail, "redfish::Client::Login: Location = %s\n", sessionLocation.c_str());
    return Finish(rc);
}

VQSRV_RC Client::Login(const char* userName, const char* password)
{
    if (const VQSRV_RC rc = CheckReadyForLogin(); rc != VQSRV_RC_Success)
        return Finish(rc);
    m_SecurityDisabled = IsPellDisableSecurity() != 0;
    if (!m_SecurityDisabled && (text::IsNullOrEmpty(userName) || password == nullptr))
        return Finish(VQSRV_RC_InvalidParameter);

    VQ_LOG(Detail, "redfish::Client::Login: UserName = %s\n", text::OrEmpty(userName));
    VQ_LOG(Detail, "redfish::Client::Login: Password = (hidden)\n");
    const VQSRV_CREDENTIALS credentials = record::UserAndPassword(userName, password);
    return Login(&credentials);
}

VQSRV_RC Client::UseAuthToken(const char* token, const char* location)
{
    if (const VQSRV_RC rc = CheckReadyForLogin(); rc != VQSRV_RC_Success)
        return Finish(rc);
    if (text::IsNullOrEmpty(token) || (location != nullptr && *location == '\0'))
        return Finish(VQSRV_RC_InvalidParameter);

    sessionLocation = text::OrEmpty(location);
    sessionAuthToken = token;
    ownsSession = false;
    return Finish(VQSRV_RC_Success);
}

VQSRV_RC Client::Logout()
{
    if (!pTransport)
        return Finish(VQSRV_RC_NotConnected);
    const owned::AtExit forget([this] { ForgetSession(); });
    return Finish(pTransport->Logout());
}

void Client::ForgetSession() noexcept
{
    secret::Wipe(sessionAuthToken);
    sessionLocation.clear();
}

void Client::Reset()
{
    Logout();
    pTransport.reset();
    headers.clear();
    lastError = VQSRV_RC_GeneralFailure;
    m_SecurityDisabled = false;
    ownsSession = true;
    isVnic = false;
}

} // namespace redfish
