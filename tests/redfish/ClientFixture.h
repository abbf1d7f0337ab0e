// What the tests of the Redfish client share.
#pragma once

#include "simulator/HttpsServer.h"
#include "support/Test.h"

#include <redozuzo/redfish/Client.hpp>

#include <optional>

namespace test {

inline sim::RedfishService& service = processor.redfish;
inline sim::Sessions& sessions = processor.sessions;

inline constexpr const char* SystemPath = sim::RedfishService::SystemPath;
inline constexpr const char* SessionsPath = sim::RedfishService::SessionsPath;

inline VQSRV_RC LogIn(redfish::Client& client)
{
    return client.Login(sim::Sessions::User, sim::Sessions::Password);
}

inline VQSRV_RC Get(redfish::Client& client, const char* uri, redfish::Response& response)
{
    return client.Transaction("GET", uri, nullptr, nullptr, 0, &response);
}

inline VQSRV_RC Get(redfish::Client& client, const char* uri = SystemPath)
{
    redfish::Response response;
    return Get(client, uri, response);
}

/// Puts a fixed reply in place of the service's own.
inline void Answer(const char* method, const char* target, const sim::HttpReply& reply)
{
    service.Route(method, target, [reply](const sim::HttpCall&) { return reply; });
}

inline sim::HttpCall LastCall()
{
    const auto calls = service.Received();
    return calls.empty() ? sim::HttpCall() : calls.back();
}

/// Logs in with a certificate and its key.
inline VQSRV_RC LogIn(redfish::Client& client, const sim::Certificate& certificate)
{
    const sim::Bytes der = certificate.Der();
    const sim::Bytes key = certificate.GetKey().Der();
    VQSRV_CREDENTIALS credentials;
    credentials.CredentialType = PELL_CredentialType_Certificate;
    credentials.pCertificateData = der.data();
    credentials.cbCertificateData = der.size();
    credentials.pPrivateKeyData = key.data();
    credentials.cbPrivateKeyData = key.size();
    return client.Login(&credentials);
}

enum class Way { SecuredChannel, PlainChannel, Https };

inline std::string NameOf(const testing::TestParamInfo<Way>& info)
{
    return std::array{"SecuredChannel", "PlainChannel", "Https"}.at(static_cast<std::size_t>(info.param));
}

/// A client whose requests travel the given way.
class RedfishClient : public testing::TestWithParam<Way> {
protected:
    RedfishClient()
    {
        if (GetParam() == Way::PlainChannel)
            processor.identity = {.type = 4, .generation = 4};
        if (GetParam() == Way::Https)
            serverName = server.emplace().Url();
        client.SetServerName(serverName.c_str());
    }

    std::optional<sim::HttpsServer> server;
    std::string serverName = "pell:";
    redfish::Client client;
    redfish::Response response;
};

} // namespace test
