#include "simulator/HttpsServer.h"
#include "support/RawServer.h"
#include "support/Test.h"

#include <redozuzo/redfish/HTTP.hpp>

using namespace test;
using namespace std::string_literals;
using vqsrv::HttpRequest;
using vqstl::CStrA;

namespace {

const std::string Ok = "HTTP/1.1 200 OK\r\n";
const std::string KeptAlive = Ok + "Connection: keep-alive\r\n";
const std::string Chunked = KeptAlive + "Transfer-Encoding: chunked\r\n\r\n";

HttpRequest RequestOf(std::string_view method, std::string_view path, std::string_view body = {})
{
    return {CStrA(method), CStrA(path), {}, CStrA(body)};
}

HttpRequest GetWith(std::string_view name, std::string_view value)
{
    HttpRequest request = RequestOf("GET", "/");
    request.headers.append(name, value);
    return request;
}

VQSRV_CREDENTIALS Token(std::string_view token)
{
    VQSRV_CREDENTIALS credentials;
    credentials.CredentialType = PELL_CredentialType_SessionToken;
    credentials.cchToken = static_cast<std::uint32_t>(token.copy(credentials.szToken, VQSRV_MaxTokenLength));
    return credentials;
}

class HttpClient : public testing::Test {
protected:
    VQSRV_RC Connect(const std::string& text)
    {
        vqsrv::URL url;
        EXPECT_TRUE(url.Parse(text.c_str()));
        return client.Connect(&url);
    }

    VQSRV_RC Exchange(const HttpRequest& request = RequestOf("GET", "/redfish/v1/"))
    {
        const VQSRV_RC result = client.SendRequest(&request);
        return result == VQSRV_RC_Success ? client.ReceiveResponse(&response) : result;
    }

    vqsrv::HttpClient client;
    vqsrv::HttpResponse response;
};

class RawHttp : public HttpClient {
protected:
    RawHttp()
    {
        server.Answer(KeptAlive + "\r\n", RawServer::StayOpen);
        Connect(server.Url());
    }

    RawServer server{PlainTcp};
};

TEST_F(HttpClient, CarriesAnyBytesToARealServerAndBack)
{
    const sim::HttpsServer server;
    processor.redfish.Route("PUT", "/back", [](const sim::HttpCall& call) {
        return sim::HttpReply{201, {}, call.body};
    });
    ASSERT_EQ(Connect(server.Url()), VQSRV_RC_Success);

    for (const std::size_t size : {0U, 1U, 16'300U, 16'384U, 1'000'000U}) {
        const sim::Bytes pattern = Pattern(size);
        const std::string body(pattern.begin(), pattern.end());
        ASSERT_EQ(Exchange(RequestOf("put", "/back", body)), VQSRV_RC_Success);
        EXPECT_EQ(response.status, 201);
        EXPECT_TRUE(response.body.view() == body) << size;
    }
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(HttpClient, ReconnectsWhenTheConnectionWasNotKept)
{
    sim::HttpsServer server;
    Connect(server.Url());
    server.keepAlive = false;
    EXPECT_EQ(Exchange(), VQSRV_RC_Success);
    server.keepAlive = true;
    EXPECT_EQ(Exchange(), VQSRV_RC_Success);
    EXPECT_EQ(server.ConnectionCount(), 2);

    server.DropConnections();
    EXPECT_NE(Exchange(), VQSRV_RC_Success);
    EXPECT_EQ(Exchange(), VQSRV_RC_Success);
}

TEST_F(HttpClient, LeavesAConnectionOnlyForAnotherServer)
{
    const sim::HttpsServer first;
    const sim::HttpsServer second({.address = "::1"});
    for (int i = 0; i < 2; ++i) {
        Connect(first.Url());
        EXPECT_EQ(Exchange(), VQSRV_RC_Success);
    }

    vqsrv::URL url;
    url.host = "::1";
    url.port = second.Port();
    client.Connect(&url);
    EXPECT_EQ(Exchange(), VQSRV_RC_Success);
    EXPECT_EQ(processor.redfish.Received().back().Header("Host"), "[::1]");
    EXPECT_EQ(first.ConnectionCount(), 1);
    EXPECT_EQ(second.ConnectionCount(), 1);
}

TEST_F(HttpClient, TakesThePortFromTheScheme)
{
    const Log log;
    for (const auto& [url, target] : {std::pair{"127.0.0.91", "127.0.0.91:443"},
                                      {"HTTPS://127.0.0.92", "127.0.0.92:443"},
                                      {"Http://127.0.0.93", "127.0.0.93:80"}}) {
        EXPECT_EQ(Connect(url), VQSRV_RC_Success);
        Exchange();
        EXPECT_THAT(log.Text(), HasSubstr("Connecting to "s + target + "\n"));
    }
}

TEST_F(HttpClient, RefusesCallsOutOfTurn)
{
    const HttpRequest request = RequestOf("GET", "/");
    EXPECT_EQ(Connect("https://"), VQSRV_RC_InvalidServerName);
    EXPECT_EQ(Connect("ftp://127.0.0.1"), VQSRV_RC_InvalidDataFormat);
    EXPECT_EQ(client.SendRequest(&request), VQSRV_RC_NotConnected);
    EXPECT_EQ(client.ReceiveResponse(&response), VQSRV_RC_InvalidOperation);

    Connect("127.0.0.1:" + std::to_string(machine.defaultService.port));
    EXPECT_EQ(client.SendRequest(&request), VQSRV_RC_CantConnect);

    const sim::HttpsServer server;
    Connect(server.Url());
    EXPECT_EQ(client.SendRequest(&request), VQSRV_RC_Success);
    EXPECT_EQ(client.SendRequest(&request), VQSRV_RC_InvalidOperation);
    client.Close();
    EXPECT_EQ(client.ReceiveResponse(&response), VQSRV_RC_NotConnected);
    EXPECT_EQ(client.lastResult, VQSRV_RC_NotConnected);
    EXPECT_EQ(Exchange(), VQSRV_RC_Success);
}

TEST_F(HttpClient, PresentsItsCertificateOnlyWhileItHasOne)
{
    const auto certificate = sim::Certificate::SelfSigned();
    const sim::Bytes pfx = certificate.Pfx("secret");
    VQSRV_CREDENTIALS credentials;
    credentials.CredentialType = PELL_CredentialType_Certificate;
    credentials.pPfxData = pfx.data();
    credentials.cbPfxData = pfx.size();
    credentials.pszKeyPassword = "secret";
    ASSERT_EQ(client.UseCredentials(&credentials), VQSRV_RC_Success);

    const sim::HttpsServer server;
    Connect(server.Url());
    ASSERT_EQ(Exchange(), VQSRV_RC_Success);
    EXPECT_EQ(processor.redfish.Received().back().clientCertificate, certificate.Der());

    credentials = Token("abc");
    client.UseCredentials(&credentials);
    client.Close();
    ASSERT_EQ(Exchange(), VQSRV_RC_Success);
    EXPECT_THAT(processor.redfish.Received().back().clientCertificate, IsEmpty());
}

TEST_F(HttpClient, ClosesWhenTheServerLeavesDuringARequest)
{
    const Log log;
    const sim::Listener server({}, [](const sim::Peer&) {});
    Connect("127.0.0.1:" + std::to_string(server.Port()));
    const HttpRequest request = RequestOf("POST", "/", std::string(64 << 20, 'x'));
    EXPECT_EQ(client.SendRequest(&request), VQSRV_RC_IOError);
    EXPECT_THAT(log.Text(), HasSubstr("HttpClient::SendRequest: Socket write failed (body)\n"));
    EXPECT_THAT(log.Text(), HasSubstr("HttpClient::Close: Connection closed\n"));
    EXPECT_EQ(client.ReceiveResponse(&response), VQSRV_RC_InvalidOperation);
}

TEST_F(RawHttp, WritesHeadersInTheirOrderAndLogsNoSecret)
{
    const Log log;
    Connect("http://Aladdin:open sesame@127.0.0.1:" + std::to_string(server.Port()));
    client.AddRequestHeader("X-Standing", "client");
    client.AddRequestHeader("X-Both", "client");
    HttpRequest request = RequestOf("post", "/a?b", "\0body"s);
    request.headers.append("x-both", "request");
    request.headers.append("accept", "application/json");
    request.headers.append("Connection", "close");
    ASSERT_EQ(Exchange(request), VQSRV_RC_Success);

    VQSRV_CREDENTIALS credentials = Token("sesame-and-more");
    credentials.cchToken = 6;
    client.UseCredentials(&credentials);
    ASSERT_EQ(Exchange(RequestOf("GET", "/")), VQSRV_RC_Success);

    const std::string common =
        "Accept-Encoding: identity\r\nConnection: Keep-Alive\r\nUser-Agent: redozuzo/3.6.0.0 (VMware)\r\n";
    EXPECT_THAT(server.Requests(),
                ElementsAre("POST /a?b HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json\r\n" + common +
                                "Content-Type: application/octet-string\r\nContent-Length: 5\r\n"
                                "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
                                "X-Standing: client\r\nX-Both: request\r\nConnection: close\r\n\r\n\0body"s,
                            "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n" + common +
                                "X-Auth-Token: sesame\r\nX-Standing: client\r\nX-Both: client\r\n\r\n"));
    EXPECT_THAT(log.Text(), Not(testing::ContainsRegex("sesame|QWxhZGRpbj")));
}

TEST_F(RawHttp, SendsNothingThatCouldSplitARequest)
{
    for (const std::string& text : {"a\rb"s, "a\nb"s, "a\0b"s}) {
        for (const auto& request :
             {RequestOf(text, "/"), RequestOf("GET", text), GetWith(text, "x"), GetWith("X", text)})
            EXPECT_EQ(Exchange(request), VQSRV_RC_InvalidParameter);
    }
    EXPECT_EQ(Exchange(RequestOf("GET /other", "/")), VQSRV_RC_InvalidParameter);
    EXPECT_EQ(Exchange(RequestOf("GET", "/a b")), VQSRV_RC_InvalidParameter);

    client.AddRequestHeader("X", "a\r\nEvil: 1");
    EXPECT_EQ(Exchange(), VQSRV_RC_InvalidParameter);
    client.AddRequestHeader("X", "a b");

    VQSRV_CREDENTIALS credentials = Token("a\r\nEvil: 1");
    client.UseCredentials(&credentials);
    EXPECT_EQ(Exchange(), VQSRV_RC_InvalidParameter);

    credentials.CredentialType = PELL_CredentialType_ObscuredUserAndPassword;
    credentials.pszUserName = credentials.pszPassword = "not scrambled";
    client.UseCredentials(&credentials);
    EXPECT_EQ(Exchange(), VQSRV_RC_AccessDenied);
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(RawHttp, TakesNothingFromAUrlThatItRefuses)
{
    EXPECT_EQ(Connect("ftp://me:secret@127.0.0.2"), VQSRV_RC_InvalidDataFormat);
    ASSERT_EQ(Exchange(), VQSRV_RC_Success);
    EXPECT_THAT(server.Requests(), ElementsAre(Not(HasSubstr("Authorization"))));
}

TEST_F(RawHttp, ReadsTheStatusAndHeaders)
{
    const std::string longest(64 * 1024 - 8, 'x');
    server.Answer("HTTP/1.0 404  Not Found \r\n A:\t b:c \nLong: " + longest + "\r\nA:\r\n\r\n");
    ASSERT_EQ(Exchange(), VQSRV_RC_Success);
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.reason, "Not Found");
    EXPECT_EQ(response.headers.size(), 3U);
    EXPECT_EQ(response.headers.GetHeader("A"), "b:c");
    EXPECT_TRUE(response.headers.GetHeader("Long").view() == longest);
}

TEST_F(RawHttp, ReadsABodyToItsEndAndNoFurther)
{
    const std::tuple<const char*, std::string, std::string> cases[] = {
        {"GET", KeptAlive + "content-length: 3\r\n\r\n\0\r\n"s, "\0\r\n"s},
        {"GET", Chunked + "3;ext=1\r\n\0bc\r\n00A\r\n0123\r\n6789\r\n0\r\n\r\n"s, "\0bc0123\r\n6789"s},
        {"GET", KeptAlive + "Content-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n1\na\n0\n\n", "a"},
        {"GET", KeptAlive + "Transfer-Encoding: Chunked\r\nContent-Length: 3\r\n\r\n0\r\n", "0\r\n"},
        {"GET", KeptAlive + "Content-Length: -1\r\n\r\n", ""},
        {"GET", KeptAlive + "Content-Length: many\r\n\r\n", ""},
        {"head", KeptAlive + "Content-Length: 5\r\n\r\n", ""},
        {"GET", "HTTP/1.1 304\r\nConnection: Keep-Alive\r\nContent-Length: 5\r\n\r\n", ""},
        {"GET", Ok + "\r\nunannounced", ""},
    };
    for (const auto& [method, answer, body] : cases) {
        server.Answer(answer, RawServer::StayOpen);
        EXPECT_EQ(Exchange(RequestOf(method, "/")), VQSRV_RC_Success) << answer;
        EXPECT_EQ(response.body.view(), body) << answer;
    }
    EXPECT_EQ(server.ConnectionCount(), 1);

    server.Answer(Chunked + "1\r\na\r\n0\r\n");
    EXPECT_EQ(Exchange(), VQSRV_RC_Success);
    EXPECT_EQ(server.ConnectionCount(), 2);
}

TEST_F(HttpClient, FailsAndClosesOnABadResponse)
{
    constexpr VQSRV_RC Malformed = VQSRV_RC_InvalidDataFormat;
    constexpr VQSRV_RC BrokenOff = VQSRV_RC_IOError;
    const struct {
        std::string answer;
        VQSRV_RC result;
        std::string body{};
    } cases[] = {
        {"", Malformed},
        {"HTTP/2 200\r\n\r\n", Malformed},
        {"HTTP/1.1 99 Low\r\n\r\n", Malformed},
        {"HTTP/1.1 1000 High\r\n\r\n", Malformed},
        {KeptAlive + "no colon\r\n\r\n", Malformed},
        {KeptAlive + ": no name\r\n\r\n", Malformed},
        {KeptAlive + "Long: " + std::string(64 * 1024 - 7, 'x') + "\r\n\r\n", Malformed},
        {Chunked + "\r\n\r\n", Malformed},
        {Chunked + "1\r\na\r\n-1\r\n\r\n", Malformed, "a"},
        {Chunked + "10000000000000000\r\n\r\n", Malformed},
        {Chunked + "1\r\nab\r\n0\r\n\r\n", Malformed, "a"},
        {"HTTP/1.1 200", BrokenOff},
        {KeptAlive, BrokenOff},
        {KeptAlive + "Cut: of", BrokenOff},
        {KeptAlive + "\r", BrokenOff},
        {KeptAlive + "Content-Length: 3\r\n\r\nab", BrokenOff, "ab"},
        {KeptAlive + "Content-Length: 2000000000\r\n\r\nab", BrokenOff, "ab"},
        {KeptAlive + "Content-Length: 18446744073709551618\r\n\r\nab", BrokenOff, "ab"}, // 2^64 + 2
        {Chunked, BrokenOff},
        {Chunked + "70000000\r\nab", BrokenOff, "ab"},
        {Chunked + "2\r\nab", BrokenOff, "ab"},
        {Chunked + "2\r\nab\r\n", BrokenOff, "ab"},
        {Chunked + "2\r\nab\r\n0", BrokenOff, "ab"},
    };
    for (const sim::Endpoint& endpoint : {PlainTcp, sim::Endpoint{}}) {
        RawServer server(endpoint);
        Connect(server.Url());
        for (const auto& [answer, result, body] : cases) {
            SCOPED_TRACE(answer.substr(0, 120));
            server.Answer(answer);
            EXPECT_EQ(Exchange(), result);
            EXPECT_EQ(response.body.view(), body);
            EXPECT_LE(response.body.capacity(), 64U * 1024);
        }
        EXPECT_EQ(server.ConnectionCount(), std::ssize(cases));
    }
}

} // namespace
