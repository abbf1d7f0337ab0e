#include "redfish/NetworkTransport.h"

#include "foundation/Owned.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"

#include <redozuzo/redfish/Client.hpp>

#include <algorithm>

namespace redfish {
namespace {

constexpr const char* CertificateLoginPage = "/html/login_cert.html";

/// The login page names the session in capitals, which the session collection does not know. A final slash does not
/// begin a segment.
void LowerLastSegment(vqstl::CStrA& location)
{
    std::string_view path = location;
    if (path.ends_with('/'))
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || (slash == 0 && path.size() == location.size()))
        return;
    char* const characters = location.writable();
    std::transform(characters + slash, characters + location.size(), characters + slash, text::ToLower);
}

} // namespace

NetworkTransport::NetworkTransport(Client& client, vqsrv::URL server) : Transport(client)
{
    server.scheme = "https";
    lastResult = m_http.Connect(&server);
    if (lastResult != VQSRV_RC_Success)
        VQ_LOG(Error, "redfish::NetworkTransport: Invalid server: %s\n", server.host.c_str());
}

VQSRV_RC NetworkTransport::Transaction(Request* request, Response* response)
{
    AddSessionToken(*request);
    lastResult = m_http.SendRequest(request);
    if (lastResult == VQSRV_RC_Success)
        lastResult = m_http.ReceiveResponse(response);
    return response->result = lastResult;
}

VQSRV_RC NetworkTransport::Login()
{
    if (credentials->CredentialType != PELL_CredentialType_PublicKey)
        return Transport::Login();

    VQ_LOG(Detail, "redfish::Transport::Login: Creating session\n");
    const VQSRV_RC rc = LoginWithCertificate();
    if (rc != VQSRV_RC_Success)
        VQ_LOG(Error, "redfish::Transport::Login: Login failed\n");
    return rc;
}

VQSRV_RC NetworkTransport::LoginWithCertificate()
{
    Response response;
    if (const VQSRV_RC rc = FetchLoginPage(response); rc != VQSRV_RC_Success)
        return rc;

    ExtractSessionInfoFromLoginResponse(response);
    if (m_client.sessionAuthToken.empty()) {
        m_client.sessionLocation.clear();
        return VQSRV_RC_InvalidDataFormat;
    }
    LowerLastSegment(m_client.sessionLocation);
    return VQSRV_RC_Success;
}

VQSRV_RC NetworkTransport::FetchLoginPage(Response& response)
{
    // The HTTP client only borrows the certificate, which the next UseCredentials frees.
    const owned::AtExit takeBack([this] {
        VQSRV_CREDENTIALS none;
        none.CredentialType = PELL_CredentialType_None;
        m_http.UseCredentials(&none);
    });
    if (const VQSRV_RC rc = m_http.UseCredentials(credentials.Get()); rc != VQSRV_RC_Success)
        return rc;

    // A certificate is presented in the handshake, so the request needs a new connection.
    m_http.Close();
    return m_client.Transaction("GET", CertificateLoginPage, nullptr, nullptr, 0, &response);
}

} // namespace redfish
