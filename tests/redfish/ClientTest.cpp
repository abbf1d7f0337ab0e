// What the client does whichever way its requests travel.

#include "foundation/Text.h"
#include "redfish/ClientFixture.h"
#include "support/HeapFaults.h"

namespace {

using namespace test;
using sim::HttpReply;

/// On these ways a login creates a session at the session collection; a secured channel brings its own.
using RedfishSession = RedfishClient;

INSTANTIATE_TEST_SUITE_P(, RedfishClient, testing::Values(Way::SecuredChannel, Way::PlainChannel, Way::Https), NameOf);
INSTANTIATE_TEST_SUITE_P(, RedfishSession, testing::Values(Way::PlainChannel, Way::Https), NameOf);

TEST_P(RedfishClient, ReadsAProtectedResourceOnlyWithinASession)
{
    EXPECT_EQ(Get(client, "/redfish/v1"), VQSRV_RC_Success);
    EXPECT_EQ(Get(client), VQSRV_RC_AccessDenied);

    ASSERT_EQ(LogIn(client), VQSRV_RC_Success);
    ASSERT_EQ(Get(client, SystemPath, response), VQSRV_RC_Success);
    EXPECT_TRUE(response.IsJSON());
    EXPECT_THAT(response.body.c_str(), HasSubstr("SIM0001"));
    EXPECT_EQ(LastCall().Header("OData-Version"), "4.0");
    EXPECT_EQ(LastCall().Header("User-Agent"), "redozuzo/3.6.0.0 (VMware)");

    EXPECT_EQ(LogIn(client), VQSRV_RC_NotSupported);
    EXPECT_EQ(client.UseAuthToken("other", nullptr), VQSRV_RC_NotSupported);
    EXPECT_EQ(sessions.EverOpenedCount(), 1U);
}

TEST_P(RedfishClient, JudgesEachLoginByItsOwnPassword)
{
    EXPECT_EQ(client.Login(sim::Sessions::User, "wrong"), VQSRV_RC_AccessDenied);
    EXPECT_EQ(client.lastError, VQSRV_RC_AccessDenied);
    EXPECT_TRUE(client.sessionAuthToken.empty());

    EXPECT_EQ(LogIn(client), VQSRV_RC_Success);
    client.Logout();
    EXPECT_EQ(client.Login(sim::Sessions::User, "wrong"), VQSRV_RC_AccessDenied);
    EXPECT_EQ(sessions.OpenCount(), 0U);
}

TEST_P(RedfishClient, EndsItsSessionWhenDestroyedOrReset)
{
    {
        redfish::Client other(serverName.c_str());
        ASSERT_EQ(LogIn(other), VQSRV_RC_Success);
        EXPECT_EQ(sessions.OpenCount(), 1U);
    }
    EXPECT_EQ(sessions.OpenCount(), 0U);

    ASSERT_EQ(LogIn(client), VQSRV_RC_Success);
    client.headers.append("X-Tool", "test");
    client.Reset();
    EXPECT_EQ(sessions.OpenCount(), 0U);
    EXPECT_EQ(driver.OpenCount(), 0U);
    EXPECT_EQ(client.lastError, VQSRV_RC_GeneralFailure);
    EXPECT_TRUE(client.ownsSession && client.headers.empty() && client.sessionAuthToken.empty());
    EXPECT_EQ(client.SetServerName("pell:"), VQSRV_RC_Success);
}

TEST_P(RedfishClient, UsesAnAdoptedSessionAndLeavesItOpen)
{
    const sim::Sessions::Session session = sessions.Open("someone");
    const std::string location = SessionsPath + session.id;
    VQSRV_CREDENTIALS credentials;
    credentials.CredentialType = PELL_CredentialType_SessionToken;
    EXPECT_EQ(client.Login(&credentials), VQSRV_RC_NotSupported);
    credentials.cchToken = static_cast<std::uint32_t>(session.token.copy(credentials.szToken, VQSRV_MaxTokenLength));
    {
        redfish::Client byCall(serverName.c_str());
        ASSERT_EQ(byCall.UseAuthToken(session.token.c_str(), location.c_str()), VQSRV_RC_Success);
        EXPECT_EQ(Get(byCall), VQSRV_RC_Success);

        redfish::Client byRecord(serverName.c_str());
        ASSERT_EQ(byRecord.Login(&credentials), VQSRV_RC_Success);
        EXPECT_EQ(Get(byRecord), VQSRV_RC_Success);
        EXPECT_FALSE(byRecord.ownsSession);
        EXPECT_EQ(byRecord.Logout(), VQSRV_RC_NotSupported) << "it has no location";
    }
    EXPECT_EQ(sessions.OpenCount(), 1U);

    redfish::Client justToEndIt(serverName.c_str());
    justToEndIt.UseAuthToken(session.token.c_str(), location.c_str());
    EXPECT_EQ(justToEndIt.Logout(), VQSRV_RC_Success);
    EXPECT_EQ(sessions.OpenCount(), 0U);
}

TEST_P(RedfishClient, CarriesBodiesOfAnySizeUnchanged)
{
    ASSERT_EQ(LogIn(client), VQSRV_RC_Success);
    vqsrv::HttpHeaders headers;
    headers.append("Content-Type", "application/octet-stream");

    for (const std::size_t size : {1U, 3500U, 3821U, 4096U, 300'000U}) {
        const std::string body = sim::ToText(Pattern(size));
        ASSERT_EQ(body[0], '\0');
        ASSERT_EQ(client.Transaction("post", service.EchoPath, &headers, body.data(), size, &response), 0) << size;
        EXPECT_TRUE(response.body.view() == body) << size;
    }
    EXPECT_THAT(processor.blobStore.blobs["volatile"], IsEmpty());
}

TEST_P(RedfishClient, ConvertsLineFeedsOnlyInAnUndescribedBodyWithoutCarriageReturns)
{
    using namespace std::string_literals;
    const struct {
        const char* header;
        std::string body, sent;
        const char* type;
    } cases[] = {
        {"X-Other", "a\nb\0\n"s, "a\r\nb\0\r\n"s, "application/json"},
        {"X-Other", "a\nb\r", "a\nb\r", "application/json"},
        {"Content-Encoding", "a\nb", "a\nb", "application/json"},
        {"content-type", "a\nb", "a\nb", "identity"},
    };
    Answer("PATCH", "/text", {204, {}, ""});
    for (const auto& [header, body, sent, type] : cases) {
        vqsrv::HttpHeaders headers;
        headers.append(header, "identity");
        headers.append("Content-Length", "1");
        ASSERT_EQ(client.Transaction("PATCH", "/text", &headers, body.data(), body.size(), &response), 0);
        EXPECT_EQ(LastCall().body, sent);
        EXPECT_EQ(LastCall().Header("Content-Type"), type);
    }
}

TEST_P(RedfishClient, LetsTheCallersHeadersOverrideTheClients)
{
    client.headers.append("X-Tool", "client");
    client.headers.append("X-Mode", "client");
    vqsrv::HttpHeaders headers;
    headers.append("x-mode", "caller");
    headers.append("OData-Version", "3.0");

    ASSERT_EQ(client.Transaction("GET", "/redfish/v1", &headers, nullptr, 0, &response), VQSRV_RC_Success);
    EXPECT_EQ(LastCall().Header("X-Tool"), "client");
    EXPECT_EQ(LastCall().Header("X-Mode"), "caller");
    EXPECT_EQ(LastCall().Header("OData-Version"), "4.0");
}

TEST_P(RedfishClient, TurnsStatusesIntoReturnCodes)
{
    const std::pair<int, VQSRV_RC> cases[] = {
        {200, VQSRV_RC_Success},         {299, VQSRV_RC_Success},      {300, VQSRV_RC_HttpErrorStatus},
        {307, VQSRV_RC_HttpErrorStatus}, {401, VQSRV_RC_AccessDenied}, {403, VQSRV_RC_HttpErrorStatus},
        {500, VQSRV_RC_HttpErrorStatus},
    };
    for (const auto& [status, rc] : cases) {
        Answer("GET", "/status", {status, {{"Location", "https://other/redfish/v1"}}, "why"});
        EXPECT_EQ(Get(client, "/status", response), rc) << status;
        EXPECT_EQ(std::tuple(response.status, response.result, client.lastError), std::tuple(status, rc, rc));
        EXPECT_EQ(response.body, "why");
    }
}

TEST_P(RedfishClient, FollowsOnePermanentRedirectOnTheSameServer)
{
    ASSERT_EQ(LogIn(client), VQSRV_RC_Success);
    const auto postRedirectedTo = [&](const std::string& location) {
        Answer("POST", "/old", {308, {{"Location", location}}, ""});
        const std::size_t before = service.Received().size();
        const VQSRV_RC rc = client.Post("/old", "[1]", &response);
        return std::pair<VQSRV_RC, int>(rc, service.Received().size() - before);
    };
    const std::string echo = service.EchoPath;

    EXPECT_EQ(postRedirectedTo("https://other.invalid:8443" + echo), std::pair(0, 2));
    EXPECT_EQ(response.body, "[1]");
    EXPECT_THAT(postRedirectedTo(echo), testing::Pair(VQSRV_RC_HttpErrorStatus, 1));
    EXPECT_THAT(postRedirectedTo("https://other.invalid"), testing::Pair(VQSRV_RC_HttpErrorStatus, 1));
    EXPECT_THAT(postRedirectedTo("https://other.invalid/old"), testing::Pair(VQSRV_RC_HttpErrorStatus, 2));

    EXPECT_THAT(postRedirectedTo("https://other.invalid/a b"), testing::Pair(VQSRV_RC_InvalidParameter, 1));
    EXPECT_EQ(response.status, 0) << "the redirect is not the response to the request that failed";
}

TEST_P(RedfishClient, SendsNothingThatWouldBreakOutOfTheRequestText)
{
    using namespace std::string_view_literals;
    const std::array<std::string_view, 4> cases[] = {
        {"GET /x", "/", "A", "b"},  {"GET\n", "/", "A", "b"},     {"GET", "/ HTTP/1.1", "A", "b"},
        {"GET", "/\r\n", "A", "b"}, {"GET", "/\0x"sv, "A", "b"},  {"GET", "/", "A\r\nB", "b"},
        {"GET", "/", "A", "b\nC"},  {"GET", "/", "A", "b\rC: d"}, {"GET", "/", "A", "b\0c"sv},
    };
    for (const auto& [method, path, name, value] : cases) {
        redfish::Request request;
        request.method = vqstl::CStrA(method);
        request.path = vqstl::CStrA(path);
        request.headers.append(name, value);
        EXPECT_EQ(client.Transaction(&request, &response), VQSRV_RC_InvalidParameter) << method << path << value;
    }
    client.UseAuthToken("token\r\nX-Evil: 1", nullptr);
    EXPECT_EQ(Get(client), VQSRV_RC_InvalidParameter);

    EXPECT_THAT(service.Received(), IsEmpty());
    EXPECT_THAT(processor.received, IsEmpty());
}

TEST_P(RedfishClient, KeepsPasswordAndTokenOutOfTheLog)
{
    const Log log;
    EXPECT_EQ(client.Login(sim::Sessions::User, "mistyped horse"), VQSRV_RC_AccessDenied);
    ASSERT_EQ(LogIn(client), VQSRV_RC_Success);
    const std::string token = client.sessionAuthToken.c_str();
    EXPECT_EQ(Get(client), VQSRV_RC_Success);
    client.Reset();

    EXPECT_THAT(log.Text(), HasSubstr("redfish::Client::Login: AuthToken = (hidden)"));
    EXPECT_THAT(log.Text(), Not(HasSubstr("horse")));
    EXPECT_THAT(log.Text(), Not(HasSubstr(token)));
}

TEST_P(RedfishClient, WipesPasswordAndTokenBeforeFreeingThem)
{
    const std::string token = sim::RandomHex(32);
    sessions.ChooseNextToken(token);
    const std::string large = "{\n" + std::string(9000, ' ') + sim::Sessions::Password + std::string(9000, ' ') + "}";
    Answer("POST", "/accounts", {204, {}, ""});

    const std::string freed = FreedDuring([&] {
        ASSERT_EQ(LogIn(client), VQSRV_RC_Success);
        EXPECT_EQ(client.Post("/accounts", large.c_str(), &response), VQSRV_RC_Success);
        client.Reset();
    });
    EXPECT_TRUE(text::Contains(freed, "/accounts"));
    EXPECT_FALSE(text::Contains(freed, sim::Sessions::Password));
    EXPECT_FALSE(text::Contains(freed, token));
}

TEST_P(RedfishSession, IsCreatedWithEscapedTextsAndDeletedAtItsLocation)
{
    sessions.AddUser("a\"b", "c\\d\n", 1);
    ASSERT_EQ(client.Login("a\"b", "c\\d\n"), VQSRV_RC_Success);
    EXPECT_EQ(LastCall().body, R"({"UserName":"a\"b","Password":"c\\d\n"})");
    EXPECT_EQ(client.sessionLocation, "/redfish/v1/SessionService/Sessions/session1/");

    EXPECT_EQ(client.Logout(), VQSRV_RC_Success);
    EXPECT_EQ(sessions.OpenCount(), 0U);
    EXPECT_EQ(client.Logout(), VQSRV_RC_Success);
    EXPECT_THAT(service.Received(), SizeIs(2));
}

TEST_P(RedfishSession, IsForgottenEvenWhenItsDeletionFails)
{
    Answer("POST", SessionsPath, {201, {{"X-Auth-Token", "t"}, {"Location", "https://zarn:8443/Gone/A"}}, ""});
    ASSERT_EQ(LogIn(client), VQSRV_RC_Success);

    EXPECT_EQ(client.Logout(), VQSRV_RC_HttpErrorStatus);
    EXPECT_EQ(LastCall().method + " " + LastCall().target, "DELETE /Gone/A");
    EXPECT_TRUE(client.sessionAuthToken.empty() && client.sessionLocation.empty());
}

TEST_P(RedfishSession, IsNotTakenFromARefusal)
{
    Answer("POST", SessionsPath, {500, {{"X-Auth-Token", "t"}, {"Location", "/a"}}, ""});
    EXPECT_EQ(LogIn(client), VQSRV_RC_HttpErrorStatus);
    EXPECT_TRUE(client.sessionAuthToken.empty() && client.sessionLocation.empty());
}

TEST_P(RedfishSession, IsNotAskedForWithoutUsableCredentials)
{
    VQSRV_CREDENTIALS credentials;
    EXPECT_EQ(client.Login(&credentials), VQSRV_RC_Success);

    credentials.CredentialType = PELL_CredentialType_ObscuredUserAndPassword;
    credentials.pszUserName = credentials.pszPassword = "not scrambled";
    EXPECT_EQ(client.Login(&credentials), VQSRV_RC_AccessDenied);

    credentials.CredentialType = PELL_CredentialType_Stored;
    EXPECT_EQ(client.Login(&credentials), VQSRV_RC_NotSupported);
    EXPECT_THAT(service.Received(), IsEmpty());
}

TEST(RedfishClientArguments, NothingWorksBeforeAServerIsNamed)
{
    redfish::Client client;
    redfish::Request request;
    redfish::Response response;
    EXPECT_EQ(client.lastError, VQSRV_RC_GeneralFailure);

    EXPECT_THAT((std::array{LogIn(client), client.Login(nullptr), client.UseAuthToken("t", nullptr), client.Logout(),
                            Get(client), client.Transaction(&request, &response), response.result, client.lastError}),
                testing::Each(VQSRV_RC_NotConnected));
    EXPECT_THAT((std::array{client.SetServerName(nullptr), client.SetServerName(""), client.UseLocalServer(nullptr)}),
                testing::Each(VQSRV_RC_InvalidParameter));
}

TEST(RedfishClientArguments, MissingOnesAreRefusedWithoutTraffic)
{
    redfish::Client client("Local:");
    redfish::Response response;
    EXPECT_EQ(client.SetServerName("vnic:"), VQSRV_RC_NotSupported);
    EXPECT_EQ(client.UseLocalServer(nullptr), VQSRV_RC_NotSupported);

    EXPECT_THAT((std::array{client.Login(nullptr), client.Login("", "p"), client.Login("u", nullptr),
                            client.UseAuthToken("", "/a"), client.UseAuthToken("t", ""), Get(client, ""),
                            client.Transaction(nullptr, "/", nullptr, nullptr, 0, &response),
                            client.Transaction("PUT", "/", nullptr, nullptr, 1, &response),
                            client.Transaction(nullptr, &response), client.Post("/", "", &response),
                            client.Post("/", "{}", nullptr)}),
                testing::Each(VQSRV_RC_InvalidParameter));
    EXPECT_THAT(processor.received, IsEmpty());
    EXPECT_EQ(Get(client, "/redfish/v1"), VQSRV_RC_Success);
}

} // namespace
