#include "support/RawServer.h"
#include "support/Test.h"

#include <redozuzo/redfish/NetSocket.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <csignal>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

using namespace test;
using sim::Certificate;
using sim::Listener;
using sim::Peer;
using vqsrv::NetSocket;

namespace {

void Echo(const Peer& peer)
{
    char piece[4096];
    while (const std::size_t count = peer.Read(piece, sizeof piece))
        peer.Write({piece, count});
}

std::string NextLine(NetSocket& socket)
{
    vqstl::CStrA line = "stale";
    EXPECT_EQ(socket.ReadLine(line), VQSRV_RC_Success);
    return std::string(line.view());
}

std::set<int> OpenDescriptors()
{
    std::set<int> open;
    for (int descriptor = 0; descriptor < 256; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) >= 0)
            open.insert(descriptor);
    }
    return open;
}

/// The parameter says whether the connection uses TLS.
class Socket : public testing::TestWithParam<bool> {
protected:
    void Connect(Listener::Conversation conversation)
    {
        server.emplace(GetParam() ? sim::Endpoint{} : PlainTcp, std::move(conversation));
        ASSERT_EQ(Connect(), VQSRV_RC_Success);
    }

    VQSRV_RC Connect() { return socket.Connect("127.0.0.1", server->Port(), GetParam(), nullptr); }

    std::optional<Listener> server;
    NetSocket socket;
    char buffer[8] = {};
    std::size_t count = 99;
};

INSTANTIATE_TEST_SUITE_P(, Socket, testing::Bool(), [](const auto& each) { return each.param ? "Tls" : "Plain"; });

TEST_P(Socket, ReadsLinesInPiecesAndThenTheEnd)
{
    Connect([](const Peer& peer) { peer.Write(std::string(4999, 'x') + "\nshort\nraw bytes, no end"); });

    EXPECT_EQ(NextLine(socket), std::string(4095, 'x'));
    EXPECT_EQ(NextLine(socket), std::string(904, 'x') + "\n");
    EXPECT_EQ(socket.ReadLine(buffer, 4, count), VQSRV_RC_Success);
    EXPECT_STREQ(buffer, "sho");
    EXPECT_EQ(NextLine(socket), "rt\n");
    EXPECT_EQ(socket.Read(buffer, 4, count), VQSRV_RC_Success);
    EXPECT_EQ(std::string(buffer, count), "raw ");
    EXPECT_EQ(NextLine(socket), "bytes, no end");

    EXPECT_EQ(NextLine(socket), "");
    EXPECT_EQ(socket.Read(buffer, sizeof buffer, count), VQSRV_RC_Success);
    EXPECT_EQ(count, 0U);
}

TEST_P(Socket, StartsAfreshAfterClosing)
{
    Connect(Echo);
    EXPECT_EQ(Connect(), VQSRV_RC_InvalidOperation);
    socket.WriteString("read\nunread\n");
    socket.Flush();
    EXPECT_EQ(NextLine(socket), "read\n");
    socket.WriteString("unsent\n");

    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.Read(buffer, sizeof buffer, count), VQSRV_RC_IOError);
    EXPECT_EQ(socket.ReadLine(buffer, sizeof buffer, count), VQSRV_RC_IOError);
    EXPECT_EQ(socket.Write("x", 1), VQSRV_RC_IOError);
    EXPECT_EQ(socket.Flush(), VQSRV_RC_IOError);
    EXPECT_EQ(socket.lastResult, VQSRV_RC_IOError);

    ASSERT_EQ(Connect(), VQSRV_RC_Success);
    socket.WriteString("new\n");
    socket.Flush();
    EXPECT_EQ(NextLine(socket), "new\n");
}

TEST_P(Socket, ReportsAPeerThatHasGoneWithoutRaisingSigpipe)
{
    std::signal(SIGPIPE, SIG_DFL);
    Connect(Echo);
    socket.WriteString("hello\n");
    socket.Flush();
    NextLine(socket);
    server->DropConnections();

    // TCP accepts writes until the peer's refusal of the first has come back.
    while (socket.WriteString("anyone?") == VQSRV_RC_Success && socket.Flush() == VQSRV_RC_Success) {
    }
    EXPECT_EQ(socket.lastResult, VQSRV_RC_IOError);
    EXPECT_EQ(socket.Flush(), VQSRV_RC_IOError) << "the bytes are still lost";
    socket.Close();

    EXPECT_EQ(ERR_peek_error(), 0U);
    EXPECT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL);
}

TEST_P(Socket, DoesNotCallAPartialWriteASuccess)
{
    Connect([](const Peer& peer) {
        char first = 0;
        peer.Read(&first, 1);
    });
    EXPECT_EQ(socket.WriteString(std::string(64 << 20, 'x')), VQSRV_RC_IOError);
}

TEST_P(Socket, OutlastsSignals)
{
    constexpr std::size_t Size = 16 << 20;
    Connect([](const Peer& peer) {
        std::string piece(4096, 0);
        for (std::size_t total = 0, more = 1; total < Size && more != 0; total += more)
            more = peer.Read(piece.data(), piece.size());
        std::this_thread::sleep_for(5ms);
        peer.Write("all there\n");
    });

    struct sigaction interrupt {};
    interrupt.sa_handler = [](int) {};
    ::sigaction(SIGALRM, &interrupt, nullptr);
    const itimerval often{{0, 200}, {0, 200}};
    ::setitimer(ITIMER_REAL, &often, nullptr);

    EXPECT_EQ(socket.WriteString(std::string(Size, 'x')), VQSRV_RC_Success);
    EXPECT_EQ(NextLine(socket), "all there\n");
    ::alarm(0);
}

TEST_P(Socket, IsNotInheritedByExecutedPrograms)
{
    const std::set<int> before = OpenDescriptors();
    Connect(Echo);
    for (const int descriptor : OpenDescriptors())
        EXPECT_TRUE(before.contains(descriptor) || ::fcntl(descriptor, F_GETFD) != 0) << descriptor;
}

TEST(NetSocket, StaysClosedWhenItCannotConnect)
{
    const Listener hangsUp(PlainTcp, [](const Peer&) {});
    const std::tuple<const char*, int, VQSRV_RC> cases[] = {
        {nullptr, 1, VQSRV_RC_InvalidParameter},
        {"", 1, VQSRV_RC_InvalidParameter},
        {"127.0.0.1", 0, VQSRV_RC_InvalidParameter},
        {"127.0.0.1", 65536 + hangsUp.Port(), VQSRV_RC_InvalidParameter},
        {"127.0.0.1", machine.defaultService.port, VQSRV_RC_CantConnect},
        {"127.0.0.1", hangsUp.Port(), VQSRV_RC_CantConnect},
    };
    NetSocket socket;
    for (const auto& [host, port, result] : cases) {
        EXPECT_EQ(socket.Connect(host, port, true, nullptr), result) << port;
        EXPECT_FALSE(socket.IsOpen());
    }
}

TEST(NetSocket, TellsABrokenTlsStreamFromItsEnd)
{
    const Listener server({}, [](const Peer& peer) {
        Peer(peer.Socket(), nullptr).Write({"\x17\x03\x03\x00\x20 thirty-two bytes, not encrypted", 37});
    });
    NetSocket socket;
    ASSERT_EQ(socket.Connect("127.0.0.1", server.Port(), true, nullptr), VQSRV_RC_Success);
    vqstl::CStrA line = "stale";
    EXPECT_EQ(socket.ReadLine(line), VQSRV_RC_IOError);
    EXPECT_EQ(line, "");
}

TEST(NetSocket, NamesTheServerUnlessItIsNumeric)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"127.0.0.1", "localhost", "localhost"},
        {"127.0.0.1", "127.0.0.1", ""},
        {"::1", "::1", ""},
        {"::1", "[::1]", ""},
    };
    for (const auto& [address, host, name] : cases) {
        const Listener server({.address = address}, [](const Peer& peer) {
            if (const char* const told = SSL_get_servername(peer.Tls(), TLSEXT_NAMETYPE_host_name))
                peer.Write(told);
        });
        NetSocket socket;
        ASSERT_EQ(socket.Connect(host, server.Port(), true, nullptr), VQSRV_RC_Success) << host;
        EXPECT_EQ(NextLine(socket), name);
    }
}

TEST(NetSocket, WarnsOfAnUnverifiedPeerWithoutACaFile)
{
    const Log log;
    _DebugPrintSetMaxLevel(-1, 4);
    const Listener server({.certificate = Certificate::SelfSigned({.expired = true})}, Echo);
    EXPECT_EQ(NetSocket().Connect("localhost", server.Port(), true, nullptr), VQSRV_RC_Success);
    EXPECT_THAT(log.Text(), HasSubstr("unverified"));
}

TEST(NetSocket, TrustsOnlyWhatACaFileVouchesFor)
{
    const auto authority = Certificate::Authority();
    const auto intermediate = authority.Issue({.subject = "CN=Intermediate", .isAuthority = true});
    const auto impostor = Certificate::Authority();
    const sim::Profile local{.altNames = "DNS:localhost"};
    const sim::Profile elsewhere{.altNames = "DNS:elsewhere"};

    const struct {
        const char* what;
        sim::Endpoint endpoint;
        const char* host;
        bool trusted;
    } cases[] = {
        {"issued", {.certificate = authority.Issue(local)}, "localhost", true},
        {"chain", {.certificate = intermediate.Issue(local), .intermediates = {intermediate}}, "localhost", true},
        {"numeric host", {.certificate = authority.Issue(elsewhere)}, "127.0.0.1", true},
        {"other name", {.certificate = authority.Issue(elsewhere)}, "localhost", false},
        {"broken chain", {.certificate = intermediate.Issue(local)}, "localhost", false},
        {"own root", {.certificate = impostor.Issue(local), .intermediates = {impostor}}, "localhost", false},
        {"self-signed", {}, "127.0.0.1", false},
        {"expired", {.certificate = authority.Issue({.expired = true})}, "127.0.0.1", false},
    };
    for (const char* file : {"/etc/zarn-ca.pem", "/etc/bmc-ca.pem"}) {
        const std::string path = disk.Write(file, authority.Pem());
        for (const auto& [what, endpoint, host, trusted] : cases) {
            const Listener server(endpoint, Echo);
            NetSocket socket;
            EXPECT_EQ(socket.Connect(host, server.Port(), true, nullptr),
                      trusted ? VQSRV_RC_Success : VQSRV_RC_CantConnect)
                << what;
            EXPECT_TRUE(trusted || server.ConnectionCount() == 0) << what;
        }
        std::filesystem::remove(path);
    }
}

} // namespace
