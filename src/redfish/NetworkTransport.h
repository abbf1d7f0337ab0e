#pragma once

#include <redozuzo/redfish/HTTP.hpp>
#include <redozuzo/redfish/Transport.hpp>
#include <redozuzo/redfish/URL.hpp>

namespace redfish {

/// Redfish over HTTPS. Besides the logins of every transport it has the one with a client certificate.
class NetworkTransport final : public Transport {
public:
    /// Records the server, without any traffic. One without a host fails each transaction.
    NetworkTransport(Client& client, vqsrv::URL server);

    VQSRV_RC Login() override;
    bool IsOK() override { return lastResult == VQSRV_RC_Success; }
    VQSRV_RC Transaction(Request* request, Response* response) override;

private:
    VQSRV_RC LoginWithCertificate();
    VQSRV_RC FetchLoginPage(Response& response);

    vqsrv::HttpClient m_http;
    VQSRV_RC lastResult; ///< of recording the server, then of each transaction
};

} // namespace redfish
