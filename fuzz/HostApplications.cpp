// What a host application reads and cannot trust: its token file, and the processor's replies about accounts, logins
// and the service root. The first byte chooses which of these the rest of the input stands for. In a reply, the
// second byte chooses the status and the headers. Replies skip the network, whose handshakes would take all the time.

#include "Require.h"
#include "foundation/Wire.h"
#include "hostapp/AccountReplies.h"
#include "hostapp/AccountSteps.h"
#include "hostapp/ServiceRoot.h"
#include "simulator/Smbios.h"
#include "simulator/SoftwareTpm.h"
#include "simulator/TokenFiles.h"

#include <redozuzo/vnic/TokenStore.hpp>

#include <array>

namespace {

using namespace Zarn::VNIC;

constexpr const char* Id = "5b1f07c3-2d8e-4a96-b7e0-3fa127e41c9d";
constexpr const char* Salt = "salt";
constexpr const char* Token = "000102030405060708090a0b0c0d0e0f";

namespace Input {
enum Subject { TokenFile, Reply, Login, SubjectCount };

constexpr wire::U8 Choice{0};
constexpr wire::Tail File{1};
constexpr wire::U8 Head{1};
constexpr wire::Tail Body{2};
} // namespace Input

/// A server that holds the application's token.
class Server {
public:
    Server()
    {
        sim::Smbios table;
        table.AddSystem();
        table.Install(m_disk);
        const sim::SoftwareTpm tpm;
        Require(SaveAppToken(Id, Token, Salt) == VQSRV_RC_Success);
        original = File();
    }

    std::string File() const { return m_disk.Read(m_path); }
    void SetFile(std::string_view contents) const { m_disk.Write(m_path, contents); }

    std::string original;

private:
    const sim::Disk& m_disk = sim::TheMachine().disk;
    std::string m_path = sim::InstallTokenFile(Id);
};

/// Gives one reply to every request.
class Parrot : public redfish::Transport {
public:
    Parrot(redfish::Client& client, const redfish::Response& reply) : Transport(client), m_reply(reply) {}

    VQSRV_RC Transaction(redfish::Request* /*request*/, redfish::Response* response) override
    {
        *response = m_reply;
        return VQSRV_RC_Success;
    }

private:
    const redfish::Response& m_reply;
};

/// A file is either used faithfully or left exactly as it is.
void TryTokenFile(const Server& server, std::string_view contents)
{
    server.SetFile(contents);
    std::vector<vqstl::CStrA> ids;
    Require(GetAppIdsInTPM(Id, ids) == VQSRV_RC_Success || ids.empty());
    vqstl::CStrA token;
    RetrieveAppToken(Id, Salt, token);
    Require(token.empty() || token.size() == 32);

    if (SaveAppToken(Id, Token, Salt) != VQSRV_RC_Success) {
        Require(server.File() == contents);
        return;
    }
    Require(RetrieveAppToken(Id, Salt, token) == VQSRV_RC_Success && token == Token);
    bool exists = true;
    Require(RemoveAppTokenTPM(Id) == VQSRV_RC_Success && AppIdExistsInTPM(Id, exists) == VQSRV_RC_Success && !exists);
}

redfish::Response MakeReply(wire::View input)
{
    constexpr std::array Statuses{200, 201, 206, 207, 400, 401, 403, 500};
    enum Flag { NotJson = 0x08, NoToken = 0x10 };

    const std::uint8_t head = input[Input::Head];
    redfish::Response reply;
    reply.status = Statuses[head % Statuses.size()];
    reply.body = vqstl::CStrA(wire::AsText(input[Input::Body]));
    if ((head & NotJson) == 0)
        reply.headers.append("Content-Type", "application/json");
    if ((head & NoToken) == 0)
        reply.headers.append("X-Auth-Token", "granted");
    return reply;
}

void TryListing(const Operation& op, const redfish::Response& reply)
{
    AppAccountMap accounts;
    Require(ReadAccounts(op, reply, accounts) == VQSRV_RC_Success || accounts.empty());
    if (const vqstl::CStrA* const accountId = FindAccount(accounts, Id, nullptr)) {
        // The path must be a child of the collection even to a server that normalises it.
        const auto path = AccountPath(op, *accountId, "");
        Require(!path || std::filesystem::path(path->c_str()).lexically_normal().filename() == accountId->view());
    }
}

void TryReply(const redfish::Response& reply)
{
    const Operation op(Id, VNIC, "TryReply");
    TryListing(op, reply);

    vqstl::CStrA token;
    const VQSRV_RC recreated = ReadRecreatedToken(op, reply, token);
    Require(token.size() == (recreated == VQSRV_RC_Success ? 32 : 0));

    using namespace Zarn::UTIL;
    ZARN_TYPE type = ZARN_Unknown;
    Require(ReadServiceRoot(op, reply, type) == VQSRV_RC_Success || type == ZARN_Unknown);
    Require(type <= ZARN_NewestFamily || type == ZARN_LaterGeneration);
}

/// Success means a session, and a refusal never costs the stored token.
void TryLogin(const Server& server, const redfish::Response& reply)
{
    server.SetFile(server.original);
    redfish::Client client;
    client.pTransport = std::make_unique<Parrot>(client, reply);
    client.isVnic = true;

    const VQSRV_RC rc = client.Login(redfish::AppId(Id), "ZarnRest", Salt);
    Require((rc == VQSRV_RC_Success) == !client.sessionAuthToken.empty());
    Require(reply.status < 300 || server.File() == server.original);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Server s_Server;

    const wire::View input({data, size});
    switch (input[Input::Choice] % Input::SubjectCount) {
    case Input::TokenFile:
        TryTokenFile(s_Server, wire::AsText(input[Input::File]));
        break;
    case Input::Reply:
        TryReply(MakeReply(input));
        break;
    default:
        TryLogin(s_Server, MakeReply(input));
    }
    return 0;
}
