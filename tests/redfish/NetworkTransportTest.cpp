#include "redfish/ClientFixture.h"
#include "simulator/Smbios.h"

#include <redozuzo/channel/PellSecurity.h>

#include <cstdlib>

namespace {

using namespace test;

void ExpectToReadTheSystemOverTheVirtualNic()
{
    redfish::Client client("VNIC:");
    ASSERT_EQ(client.lastError, VQSRV_RC_Success);
    EXPECT_TRUE(client.isVnic);
    EXPECT_EQ(LogIn(client), VQSRV_RC_Success);
    EXPECT_EQ(Get(client), VQSRV_RC_Success);
    client.Reset();
    EXPECT_FALSE(client.isVnic);
    EXPECT_THAT(processor.received, IsEmpty());
}

void NameInEnvironment(const char* address, std::uint16_t port)
{
    ::setenv("VQS_VNIC_SERVICE_IP", address, 1);
    ::setenv("VQS_VNIC_SERVICE_PORT", std::to_string(port).c_str(), 1);
}

TEST(RedfishOverVirtualNic, FindsTheServiceThroughSmbios)
{
    const sim::HttpsServer server({.address = "127.0.0.3"});
    sim::Smbios table;
    table.AddHostInterface({sim::RedfishOverIp{.serviceAddress = "127.0.0.3", .servicePort = server.Port()}.Encode()});
    table.Install(disk);
    ExpectToReadTheSystemOverTheVirtualNic();
}

TEST(RedfishOverVirtualNic, FindsTheServiceAtTheDefaultAddress)
{
    const sim::HttpsServer server;
    server.BecomeDefaultService();
    ExpectToReadTheSystemOverTheVirtualNic();
}

TEST(RedfishOverVirtualNic, FindsTheServiceThroughTheEnvironment)
{
    const sim::HttpsServer server;
    NameInEnvironment("127.0.0.1", server.Port());
    ExpectToReadTheSystemOverTheVirtualNic();
}

TEST(RedfishOverVirtualNic, ReachesAnIpv6Address)
{
    const sim::HttpsServer server({.address = "::1"});
    NameInEnvironment("0:0:0:0:0:0:0:1", server.Port());
    ExpectToReadTheSystemOverTheVirtualNic();
}

TEST(RedfishOverVirtualNic, LeavesTheClientWithoutAServerWhenNothingAnswers)
{
    redfish::Client client("vnic:");
    EXPECT_EQ(client.lastError, VQSRV_RC_InvalidServerName);
    EXPECT_FALSE(client.isVnic);
    EXPECT_EQ(LogIn(client), VQSRV_RC_NotConnected);
}

class RedfishOverHttps : public testing::Test {
protected:
    sim::HttpsServer server;
    redfish::Client client{server.Url().c_str()};
    const sim::Certificate certificate = sim::Certificate::SelfSigned({.subject = "CN=Tool"});
};

TEST_F(RedfishOverHttps, TakesOnlyHostAndPortFromTheServerName)
{
    const std::string authority = "127.0.0.1:" + std::to_string(server.Port());
    for (const std::string& name : {authority, "http://" + authority + "/a?b", "ftp://user:secret@" + authority}) {
        redfish::Client named(name.c_str());
        EXPECT_EQ(Get(named, "/redfish/v1"), VQSRV_RC_Success) << name;
        EXPECT_EQ(LastCall().Header("Authorization"), "");
        EXPECT_FALSE(named.isVnic);
    }
}

TEST_F(RedfishOverHttps, ConnectsNowhereForANameThatDoesNotParse)
{
    const std::string wrapped = std::to_string((1ULL << 32) + server.Port());
    for (const std::string& name :
         {std::string("https://"), server.Url() + "x", "127.0.0.1:" + wrapped, std::string("https://127.0.0.1:/")}) {
        redfish::Client named(name.c_str());
        ASSERT_EQ(named.lastError, VQSRV_RC_Success) << name;
        EXPECT_FALSE(named.pTransport->IsOK()) << name;
        EXPECT_EQ(LogIn(named), VQSRV_RC_NotConnected) << name;
    }
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(RedfishOverHttps, KeepsItsConnectionAndRecoversFromLosingIt)
{
    EXPECT_TRUE(client.pTransport->IsOK());
    ASSERT_EQ(LogIn(client), VQSRV_RC_Success);
    EXPECT_EQ(Get(client, "/missing"), VQSRV_RC_HttpErrorStatus);
    EXPECT_TRUE(client.pTransport->IsOK());
    EXPECT_EQ(server.ConnectionCount(), 1);

    server.DropConnections();
    EXPECT_THAT(Get(client), testing::AnyOf(VQSRV_RC_IOError, VQSRV_RC_InvalidDataFormat));
    EXPECT_FALSE(client.pTransport->IsOK());
    EXPECT_EQ(Get(client), VQSRV_RC_Success);
}

TEST_F(RedfishOverHttps, SendsTheGivenCredentialsWhileChannelSecurityIsOff)
{
    PellDisableSecurity();
    EXPECT_EQ(client.Login("", ""), VQSRV_RC_AccessDenied);
    EXPECT_EQ(LastCall().body, R"({"UserName":"","Password":""})");
    EXPECT_EQ(client.Login(nullptr, nullptr), VQSRV_RC_InvalidParameter);

    EXPECT_EQ(LogIn(client), VQSRV_RC_Success);
    EXPECT_EQ(Get(client), VQSRV_RC_Success);
}

TEST_F(RedfishOverHttps, PresentsTheCertificateForTheLoginAlone)
{
    sessions.EnrolCertificate(certificate.Der());
    ASSERT_EQ(Get(client, "/redfish/v1"), VQSRV_RC_Success) << "this leaves a connection without a certificate open";

    ASSERT_EQ(LogIn(client, certificate), VQSRV_RC_Success);
    EXPECT_EQ(client.sessionLocation, "/redfish/v1/SessionService/Sessions/session1/");

    server.DropConnections();
    Get(client);
    EXPECT_EQ(Get(client), VQSRV_RC_Success);
    EXPECT_THAT(LastCall().clientCertificate, IsEmpty());
    EXPECT_EQ(client.Logout(), VQSRV_RC_Success);
    EXPECT_EQ(sessions.OpenCount(), 0U);
}

TEST_F(RedfishOverHttps, FailsACertificateLoginThatBringsNoSession)
{
    EXPECT_EQ(LogIn(client, certificate), VQSRV_RC_AccessDenied);

    Answer("GET", service.CertificateLoginPath, {200, {{"Location", "/a/B"}}, "<html/>"});
    EXPECT_EQ(LogIn(client, certificate), VQSRV_RC_InvalidDataFormat);
    EXPECT_EQ(client.lastError, VQSRV_RC_InvalidDataFormat);
    EXPECT_TRUE(client.sessionLocation.empty());
}

TEST_F(RedfishOverHttps, LowersTheLastSegmentOfACertificateSessionsLocation)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/A/B1", "/A/b1"}, {"https://Zarn/A/B1/", "/A/b1/"}, {"/A", "/A"}, {"/A/", "/a/"}, {"A/", "A/"}, {"/", "/"},
    };
    for (const auto& [sent, kept] : cases) {
        Answer("GET", service.CertificateLoginPath, {200, {{"X-Auth-Token", "t"}, {"Location", sent}}, ""});
        ASSERT_EQ(LogIn(client, certificate), VQSRV_RC_Success);
        EXPECT_EQ(client.sessionLocation, kept);
        client.Logout();
    }
}

} // namespace
