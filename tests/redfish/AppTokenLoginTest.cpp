#include "support/HostApplications.h"
#include "support/RawServer.h"

#include <redozuzo/redfish/Client.hpp>

namespace {

using redfish::AppId;
using sim::HttpReply;
using test::processor;

constexpr const char* SessionsPath = sim::RedfishService::SessionsPath;

/// The two tokens that follow HostApplications::Token.
const std::string Second = "27b404bce5d62c618e5e24e30eac11f6";
const std::string Third = "b75e827aa46a1099c12421dc0a9a5772";

class AppTokenLogin : public test::HostApplications {
protected:
    /// The result of a full login on a new client, which must have a session exactly when that is a success.
    static VQSRV_RC LogIn(const char* name = Name, const char* salt = Salt)
    {
        redfish::Client client("vnic:");
        const VQSRV_RC rc = client.Login(AppId(Id), name, salt);
        EXPECT_EQ(client.lastError, rc);
        EXPECT_EQ(client.sessionAuthToken.empty(), rc != VQSRV_RC_Success);
        return rc;
    }

    std::vector<std::string> TakeLogins()
    {
        std::vector<std::string> bodies;
        for (const sim::HttpCall& call : TakeRequests()) {
            if (call.target == SessionsPath)
                bodies.push_back(call.body);
        }
        return bodies;
    }

    static std::string Body(const std::string& start, const std::string& name = R"("HostAppName":"ZarnRest",)")
    {
        return "{" + start + R"(","Signature":"","DigestType":"None",)" + name + R"("HostAppId":")" + Id + R"("})";
    }
};

TEST_F(AppTokenLogin, RotatesTheTokenOnBothSides)
{
    const auto& account = Enrol();
    for (const std::string& token : {Second, Third}) {
        redfish::Client client("vnic:");
        ASSERT_EQ(client.Login(AppId(Id), Name, Salt), VQSRV_RC_Success);
        EXPECT_THAT(TakeLogins(), ElementsAre(Body(R"("ComputedAT":true,"AppToken":")" + token)));
        EXPECT_EQ(StoredToken(), token);
        EXPECT_EQ(account.token, token);
        EXPECT_TRUE(processor.sessions.Find(client.sessionAuthToken.c_str()));
    }
    EXPECT_EQ(processor.sessions.OpenCount(), 0U);
}

TEST_F(AppTokenLogin, ReplayedTokenIsRefusedWithoutARetry)
{
    Enrol();
    const std::string backup = File();
    ASSERT_EQ(LogIn(), VQSRV_RC_Success);
    SetFile(backup);
    TakeRequests();

    EXPECT_EQ(LogIn(), VQSRV_RC_AccessDenied);
    EXPECT_THAT(TakeLogins(), SizeIs(1));
    EXPECT_EQ(StoredToken(), Token);
}

TEST_F(AppTokenLogin, NameIsEscapedInTheBodyButNotInTheDerivation)
{
    const char* const name = R"(a","HostAppId":"\)";
    Enrol(name);
    EXPECT_EQ(LogIn(name), VQSRV_RC_Success);
    EXPECT_EQ(TakeRequests().at(0).JsonText("HostAppName"), name);
}

TEST_F(AppTokenLogin, OlderProcessorGetsTheStoredTokenWhichStays)
{
    auto& account = Enrol();
    processor.appAccounts.knowsComputedTokens = false;

    EXPECT_EQ(LogIn(), VQSRV_RC_Success);
    EXPECT_THAT(TakeLogins(), ElementsAre(HasSubstr(Second), Body(R"("AppToken":")" + std::string(Token))));
    EXPECT_EQ(StoredToken(), Token);

    account.active = false;
    EXPECT_EQ(LogIn(), VQSRV_RC_InactiveAppAccount);
}

TEST_F(AppTokenLogin, RefusalsAreRetriedOnceAtMost)
{
    Enrol();
    const struct {
        int status;
        const char* body;
        VQSRV_RC result;
        std::size_t requests;
    } cases[] = {
        {401, "ComputedAT", VQSRV_RC_AccessDenied, 2},
        {500, "computedat", VQSRV_RC_HttpErrorStatus, 1},
        {403, "ComputedAT", VQSRV_RC_InactiveAppAccount, 1},
    };
    for (const auto& c : cases) {
        Answer("POST", SessionsPath, {c.status, {{"X-Auth-Token", "stray"}}, c.body});
        EXPECT_EQ(LogIn(), c.result) << c.status;
        EXPECT_THAT(TakeLogins(), SizeIs(c.requests)) << c.status;
        EXPECT_EQ(StoredToken(), Token);
    }
}

TEST_F(AppTokenLogin, OddSuccessIsNoSessionButMayHaveRotatedTheToken)
{
    const test::Log log;
    const struct {
        int status;
        const char* type;
        bool hasSessionToken;
        VQSRV_RC result;
        bool rotated;
    } cases[] = {
        {206, "application/json", true, VQSRV_RC_Success, true},
        {201, "application/json", false, VQSRV_RC_InvalidDataFormat, true},
        {207, "application/json", true, VQSRV_RC_HttpErrorStatus, true},
        {207, "application/json", false, VQSRV_RC_HttpErrorStatus, false},
        {201, "text/html", true, VQSRV_RC_InvalidDataFormat, true},
        {201, "text/html", false, VQSRV_RC_InvalidDataFormat, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Enrol();
        HttpReply reply{c.status, {{"Content-Type", c.type}}, R"({"ComputedAT":"confidential"})"};
        if (c.hasSessionToken)
            reply.headers.emplace_back("X-Auth-Token", "granted");
        Answer("POST", SessionsPath, reply);

        EXPECT_EQ(redfish::Client("vnic:").Login(AppId(Id), Salt), c.result);
        EXPECT_EQ(StoredToken(), Token);
        TakeRequests();
        EXPECT_EQ(LogIn(), c.result);
        EXPECT_THAT(TakeLogins(), SizeIs(1));
        EXPECT_EQ(StoredToken(), c.rotated ? Second : Token);
    }
    EXPECT_THAT(log.Text(), Not(HasSubstr("confidential")));
}

TEST_F(AppTokenLogin, AcceptedTokenIsSavedThoughTheReplyBreaksOff)
{
    Enrol();
    test::RawServer raw;
    raw.Answer("HTTP/1.1 201 Created\r\nX-Auth-Token: granted\r\nContent-Length: 99\r\n\r\n{\"ComputedAT\"");
    test::machine.defaultService.port = raw.Port();

    EXPECT_NE(LogIn(), VQSRV_RC_Success);
    EXPECT_THAT(raw.Requests(), SizeIs(1));
    EXPECT_EQ(StoredToken(), Second);
}

TEST_F(AppTokenLogin, TokenThatCannotBeSavedFailsTheLogin)
{
    Enrol();
    processor.redfish.Route("POST", SessionsPath, [&](const sim::HttpCall&) {
        SetFile("damaged meanwhile");
        return processor.redfish.GrantSession("application");
    });
    EXPECT_EQ(LogIn(), VQSRV_RC_ParseBlobError);
}

TEST_F(AppTokenLogin, NothingIsSentWithoutAUsableToken)
{
    EXPECT_EQ(LogIn(), VQSRV_RC_InvalidParameter) << "empty file";
    Enrol();
    EXPECT_EQ(LogIn(Name, "another salt"), VQSRV_RC_InvalidParameter);
    ASSERT_EQ(Zarn::VNIC::RemoveAppTokenTPM(Id), VQSRV_RC_Success);
    EXPECT_EQ(LogIn(), VQSRV_RC_AppIdNotFoundInBlob);
    std::filesystem::remove(RealPath());
    EXPECT_EQ(LogIn(), VQSRV_RC_InvalidVitalFilePath);
    EXPECT_THAT(TakeRequests(), IsEmpty());
}

TEST_F(AppTokenLogin, NeedsAnIdleClientOfTheVirtualNicAndAllItsTexts)
{
    Enrol();
    EXPECT_EQ(redfish::Client().Login(AppId(Id), Name, Salt), VQSRV_RC_NotConnected);
    EXPECT_EQ(redfish::Client(server.Url().c_str()).Login(AppId(Id), Name, Salt), VQSRV_RC_NotSupported);

    redfish::Client client("vnic:");
    EXPECT_EQ(client.Login(AppId(Id + 1), Name, Salt), VQSRV_RC_InvalidParameter);
    EXPECT_EQ(client.Login(AppId(Id), "", Salt), VQSRV_RC_InvalidParameter);
    EXPECT_EQ(client.Login(AppId(Id), ""), VQSRV_RC_InvalidParameter);
    for (const char* text : {static_cast<const char*>(nullptr), "", Id})
        EXPECT_EQ(client.Login(text), VQSRV_RC_InvalidParameter);

    ASSERT_EQ(client.UseAuthToken("held", nullptr), VQSRV_RC_Success);
    EXPECT_EQ(client.Login(AppId(Id), Name, Salt), VQSRV_RC_NotSupported);
    EXPECT_THAT(TakeRequests(), IsEmpty());
}

TEST_F(AppTokenLogin, ShortLoginSendsTheStoredTokenOnce)
{
    auto& account = Enrol();
    redfish::Client client("vnic:");
    ASSERT_EQ(client.Login((std::string(Id) + ":" + Salt).c_str()), VQSRV_RC_Success);
    EXPECT_THAT(TakeLogins(), ElementsAre(Body(R"("AppToken":")" + std::string(Token), "")));
    EXPECT_EQ(StoredToken(), Token);
    EXPECT_EQ(client.Logout(), VQSRV_RC_Success);

    account.active = false;
    EXPECT_EQ(client.Login(AppId(Id), Salt), VQSRV_RC_HttpErrorStatus);
}

} // namespace
