#include "redfish/LocalTransport.h"

#include "redfish/ClientFixture.h"

#include <redozuzo/channel/PellSecurity.h>

namespace {

using namespace test;
using namespace std::string_literals;
using sim::BlobStore;
using sim::Packet;

/// Scripts what happens to the next packet that carries a request to the Redfish service.
sim::Fault& OnRest()
{
    return processor.faults.When([](const Packet& request) {
        return request.Command() == BlobStore::Command && request.U32(8) == BlobStore::Rest;
    });
}

class RedfishOverChannel : public testing::Test {
protected:
    /// A transaction that the processor answers with this very text.
    VQSRV_RC Receive(const std::string& text)
    {
        OnRest().Answer([text](const Packet& request) {
            return request.Reply(20 + text.size()).Put32(16, text.size()).Put(20, text);
        });
        return Get(client, "/", response);
    }

    redfish::Client client{"pell:"};
    redfish::Response response;
};

TEST_F(RedfishOverChannel, WritesTheRequestText)
{
    client.UseAuthToken("token", nullptr);
    vqsrv::HttpHeaders headers;
    for (const char* name : {"host", "Accept-Encoding", "Connection"})
        headers.append(name, "mine");
    client.Transaction("put", "/a?b", &headers, "{}", 2, &response);

    const Packet sent = processor.Received(BlobStore::Command).at(0);
    EXPECT_EQ(sim::ToText(sent.Slice(68, sent.U32(64))), "PUT /a?b HTTP/1.1\r\n"
                                                         "host: 127.0.0.1\r\n"
                                                         "Accept-Encoding: mine\r\n"
                                                         "Connection: mine\r\n"
                                                         "Content-Type: application/json\r\n"
                                                         "Content-Length: 2\r\n"
                                                         "X-Auth-Token: token\r\n"
                                                         "OData-Version: 4.0\r\n"
                                                         "Accept: */*\r\n"
                                                         "Connection: Keep-Alive\r\n"
                                                         "User-Agent: redozuzo/3.6.0.0 (VMware)\r\n"
                                                         "\r\n"
                                                         "{}");
}

TEST_F(RedfishOverChannel, ReadsAResponseWithAnyLineEndsAndTakesAllOfItsBody)
{
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        ASSERT_EQ(
            Receive("HTTP/1.1 201 Made it" + end + "Content-Length: 1" + end + " A:\tb:c " + end + end + "\0{}\n"s), 0);
        EXPECT_EQ(response.status, 201);
        EXPECT_EQ(response.reason, "Made it");
        EXPECT_EQ(response.headers.size(), 2U);
        EXPECT_EQ(response.headers.GetHeader("a"), "b:c ");
        EXPECT_EQ(response.body.view(), "\0{}\n"s);
    }
    EXPECT_EQ(Receive("HTTP/1.1 204 \r\nA: b"), VQSRV_RC_Success);
    EXPECT_TRUE(response.body.empty());
}

TEST_F(RedfishOverChannel, RefusesAMalformedResponse)
{
    const struct {
        const char* text;
        int status;
        const char* fault;
    } cases[] = {
        {"", 0, "Doesn't begin with HTTP/1.1"},
        {"HTTP/1.0 200 OK\r\nA: b\r\n\r\n", 0, "Doesn't begin with HTTP/1.1"},
        {"HTTP/1.1 ", 0, "Invalid status code"},
        {"HTTP/1.1 99  OK\r\nA: b\r\n\r\n", 99, "Invalid status code"},
        {"HTTP/1.1 2000 OK\r\nA: b\r\n\r\n", 2000, "Invalid status code"},
        {"HTTP/1.1 200", 200, "No headers found"},
        {"HTTP/1.1 200 OK\r\n\r\n{}", 200, "No headers found"},
        {"HTTP/1.1 401 No\r\nA: b\r\nC\r\n\r\n{}", 401, "Header line has no colon"},
    };
    const Log log;
    for (const auto& [text, status, fault] : cases) {
        const std::size_t logged = log.Text().size();
        EXPECT_EQ(Receive(text), VQSRV_RC_InvalidDataFormat) << text;
        EXPECT_EQ(response.status, status) << text;
        EXPECT_TRUE(response.body.empty()) << text;
        EXPECT_THAT(log.Text().substr(logged), HasSubstr("ParseHttpResponse: "s + fault));
    }
}

TEST_F(RedfishOverChannel, ReportsEachFailureOfTheCarrier)
{
    OnRest().Status(BlobStore::ConditionFailed);
    EXPECT_EQ(Get(client), VQSRV_RC_GeneralFailure);
    OnRest().Refuse(Packet::AccessDenied);
    EXPECT_EQ(Get(client), VQSRV_RC_AccessDenied);
    OnRest().Refuse(Packet::BadRequest);
    EXPECT_EQ(Get(client), VQSRV_RC_IOError);
    OnRest().Drop();
    EXPECT_EQ(Get(client, "/redfish/v1"), VQSRV_RC_Success) << "one loss is healed by a reset";
    OnRest().Times(2).Drop();
    EXPECT_EQ(Get(client), VQSRV_RC_IOError);
}

TEST_F(RedfishOverChannel, FailsWhenTheCarrierDoesThoughEveryExchangeWentWell)
{
    OnRest().Rewrite([](Packet& answer) { answer.Put32(16, answer.U32(16) + 1); });
    EXPECT_EQ(Get(client, "/redfish/v1", response), VQSRV_RC_IOError) << "more was announced than sent";
    EXPECT_EQ(response.result, VQSRV_RC_IOError);

    Answer("GET", "/huge", {200, {}, std::string(32 << 20, 'x')});
    EXPECT_EQ(Get(client, "/huge"), VQSRV_RC_IOError);
}

TEST_F(RedfishOverChannel, SaysWhenThereIsNoDriver)
{
    client.Reset();
    driver.nodes.clear();
    client.SetServerName("PELL:");
    EXPECT_EQ(LogIn(client), VQSRV_RC_DriverNotInstalled);
    EXPECT_EQ(Get(client), VQSRV_RC_DriverNotInstalled);
}

TEST(RedfishChannelStatus, HasAReturnCode)
{
    const std::pair<VQSRV_RC, std::vector<PELLERR>> cases[] = {
        {0, {0}},   {-13, {8, 11, 16, 32, 110}}, {-8, {13}}, {-5, {19}}, {-2, {22, 34}}, {-3, {71}},
        {-4, {95}}, {-7, {2, 5, 84, 999, ~0U}},
    };
    for (const auto& [rc, statuses] : cases) {
        for (const PELLERR status : statuses)
            EXPECT_EQ(redfish::LocalTransport::PellErrorToRedfishError(status), rc) << status;
    }
}

TEST_F(RedfishOverChannel, ProbesTheProcessorOnlyOnAnOpenChannel)
{
    EXPECT_FALSE(client.pTransport->IsOK());
    EXPECT_THAT(processor.received, IsEmpty());

    ASSERT_EQ(Get(client, "/redfish/v1"), VQSRV_RC_Success);
    processor.faults.On(sim::Processor::InfoCommand).Status(7);
    EXPECT_TRUE(client.pTransport->IsOK()) << "any answer will do";
    processor.faults.On(sim::Processor::InfoCommand).Drop();
    EXPECT_TRUE(client.pTransport->IsOK()) << "a reset heals it";
    processor.faults.On(sim::Processor::InfoCommand).Always().Drop();
    EXPECT_FALSE(client.pTransport->IsOK());
    EXPECT_EQ(LogIn(client), VQSRV_RC_IOError);
}

TEST_F(RedfishOverChannel, UsesTheSecuredChannelsSessionAnewAfterEachLogout)
{
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(LogIn(client), VQSRV_RC_Success);
        EXPECT_FALSE(client.ownsSession);
        EXPECT_EQ(Get(client), VQSRV_RC_Success);

        EXPECT_EQ(client.Logout(), VQSRV_RC_NotSupported) << "it has no location";
        EXPECT_EQ(driver.OpenCount() + sessions.OpenCount(), 0U);
    }
    EXPECT_THAT(service.Received(), SizeIs(2)) << "no session was posted or deleted";
}

TEST_F(RedfishOverChannel, LogsInWithACertificateOnlyThroughASecuredChannel)
{
    const sim::Certificate certificate = sim::Certificate::SelfSigned();
    sessions.EnrolCertificate(certificate.Der());
    EXPECT_EQ(LogIn(client, certificate), VQSRV_RC_Success);
    EXPECT_EQ(Get(client), VQSRV_RC_Success);
    client.Logout();

    PellDisableSecurity();
    EXPECT_EQ(LogIn(client, certificate), VQSRV_RC_NotSupported);
}

TEST_F(RedfishOverChannel, LeavesTheCredentialsOfTheProcessInCharge)
{
    VQSRV_CREDENTIALS credentials;
    credentials.CredentialType = PELL_CredentialType_UserAndPassword;
    credentials.pszUserName = sim::Sessions::User;
    credentials.pszPassword = sim::Sessions::Password;
    ASSERT_EQ(PellUseCredentials(&credentials), PELLERR_Success);

    EXPECT_EQ(Get(client), VQSRV_RC_Success) << "no login is needed";
    client.Logout();
    client.Login("other", "user");
    EXPECT_EQ(PellVerifyCredentials(), PELLERR_Success);
}

TEST_F(RedfishOverChannel, EndsTheChannelsTokenAtAZeroAndSendsNoneWithALineEnd)
{
    sessions.ChooseNextToken("short\0"s + std::string(26, 'x'));
    ASSERT_EQ(LogIn(client), VQSRV_RC_Success);
    EXPECT_EQ(client.sessionAuthToken.view(), "short");
    client.Logout();

    sessions.ChooseNextToken("token\r\nX-Evil: " + std::string(17, 'x'));
    EXPECT_EQ(Get(client), VQSRV_RC_InvalidParameter);
    EXPECT_THAT(service.Received(), IsEmpty());
}

TEST_F(RedfishOverChannel, KeepsThePasswordOffAChannelWhoseSecurityIsOff)
{
    PellDisableSecurity();
    EXPECT_EQ(LogIn(client), VQSRV_RC_AccessDenied);
    EXPECT_EQ(LastCall().body, R"({"UserName":"","Password":""})");
}

TEST_F(RedfishOverChannel, NeitherClosesNorReopensTheCallersChannel)
{
    PellDisableSecurity();
    PELL::Channel channel;
    redfish::Client guest;
    ASSERT_EQ(guest.UseLocalServer(&channel), VQSRV_RC_Success);
    EXPECT_EQ(Get(guest, "/redfish/v1"), VQSRV_RC_Success);
    EXPECT_EQ(guest.Logout(), VQSRV_RC_Success);
    EXPECT_EQ(PellPing(channel.Handle()), PELLERR_Success);

    channel.Close();
    guest.UseAuthToken("token", "/session");
    EXPECT_EQ(guest.Logout(), VQSRV_RC_Success);
    EXPECT_EQ(channel.Handle(), nullptr);
}

} // namespace
