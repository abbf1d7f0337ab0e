// What a host application reads and cannot trust: its token file, and the processor's replies about accounts, logins
// and the service root. The first byte chooses which of these the rest of the input stands for. In a reply, the
// second byte chooses the status and the headers.

#include "foundation/Wire.h"
#include "simulator/HttpsServer.h"
#include "simulator/Smbios.h"
#include "simulator/SoftwareTpm.h"
#include "simulator/TokenFiles.h"

#include <redozuzo/hostapp/Accounts.hpp>
#include <redozuzo/hostapp/GeneralUtil.hpp>
#include <redozuzo/vnic/TokenStore.hpp>

#include <array>
#include <cstdlib>
#include <regex>

namespace {

using namespace Zarn::VNIC;

constexpr const char* Id = "5b1f07c3-2d8e-4a96-b7e0-3fa127e41c9d";
constexpr const char* Name = "ZarnRest";
constexpr const char* Salt = "salt";
constexpr const char* Token = "000102030405060708090a0b0c0d0e0f";
constexpr const char* User = sim::Sessions::User;
constexpr const char* Password = sim::Sessions::Password;

namespace Input {
enum Subject { TokenFile, Listing, Creation, Recreation, Login, ServiceRoot, SubjectCount };

constexpr wire::U8 Choice{0};
constexpr wire::Tail File{1};
constexpr wire::U8 Head{1};
constexpr wire::Tail Body{2};
} // namespace Input

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

/// A server on which the application is registered. Its Redfish service is honest but for one target.
class Server {
public:
    Server()
    {
        sim::Smbios table;
        table.AddSystem();
        table.Install(m_machine.disk);
        const sim::SoftwareTpm tpm;
        Check(SaveAppToken(Id, Token, Salt) == VQSRV_RC_Success);
        m_image = File();

        m_https.BecomeDefaultService();
        m_machine.processor.redfish.keepRequests = m_honest.redfish.keepRequests = false;
        for (const char* method : {"GET", "POST", "DELETE"})
            m_machine.processor.redfish.Route(method, "*", [this](const sim::HttpCall& call) { return Serve(call); });
    }

    void Reset()
    {
        SetFile(m_image);
        m_honest.appAccounts.accounts = {{"7", {Id, Name, Token}}};
        m_honest.sessions.CloseAll();
    }

    void Answer(std::string target, sim::HttpReply reply)
    {
        m_target = std::move(target);
        m_reply = std::move(reply);
    }

    std::string File() const { return m_machine.disk.Read(m_path); }
    void SetFile(std::string_view contents) const { m_machine.disk.Write(m_path, contents); }

private:
    sim::HttpReply Serve(const sim::HttpCall& call)
    {
        // Whatever the listing said, a deletion aims at one account or at a session.
        static const std::regex s_Deletable("/redfish/v1/.*/(AppAccounts|Sessions)/(?!\\.\\.?/)[^/?#%]+/");
        Check(call.method != "DELETE" || std::regex_match(call.target, s_Deletable));
        return call.target == m_target ? m_reply : m_honest.redfish.Serve(call);
    }

    sim::Machine& m_machine = sim::TheMachine();
    sim::Processor m_honest{m_machine.clock};
    std::string m_path = sim::InstallTokenFile(Id);
    std::string m_image;
    std::string m_target;
    sim::HttpReply m_reply;
    sim::HttpsServer m_https;
};

/// A file is either used faithfully or left exactly as it is.
void TryTokenFile(const Server& server, std::string_view contents)
{
    server.SetFile(contents);
    std::vector<vqstl::CStrA> ids;
    Check(GetAppIdsInTPM(Id, ids) == VQSRV_RC_Success || ids.empty());
    vqstl::CStrA token;
    RetrieveAppToken(Id, Salt, token);
    Check(token.empty() || token.size() == 32);

    if (SaveAppToken(Id, Token, Salt) != VQSRV_RC_Success) {
        Check(server.File() == contents);
        return;
    }
    Check(RetrieveAppToken(Id, Salt, token) == VQSRV_RC_Success && token == Token);
    bool exists = true;
    Check(RemoveAppTokenTPM(Id) == VQSRV_RC_Success && AppIdExistsInTPM(Id, exists) == VQSRV_RC_Success && !exists);
}

sim::HttpReply MakeReply(wire::View input)
{
    constexpr std::array Statuses{200, 201, 206, 207, 400, 401, 403, 500};
    enum Flag { NotJson = 0x08, NoTokens = 0x10 };

    const std::uint8_t head = input[Input::Head];
    sim::HttpReply reply = sim::HttpReply::Json(Statuses[head % Statuses.size()], sim::ToText(input[Input::Body]));
    if ((head & NotJson) != 0)
        reply.headers.clear();
    if ((head & NoTokens) == 0)
        reply.headers.insert(reply.headers.end(), {{"X-Auth-Token", Token}, {"X-Auth-AppToken", Token}});
    return reply;
}

void TryReply(Server& server, int subject, const sim::HttpReply& reply)
{
    const std::string collection = sim::AppAccounts::Path;
    switch (subject) {
    case Input::Listing: {
        server.Answer(collection + "?$expand=.", reply);
        std::vector<AppIdComparisonInfo> rows;
        Check((CompareAppIds(Id, Name, Salt, rows) == VQSRV_RC_Success) == !rows.empty());
        Check(RemoveAppToken(Id, Name, Salt) == VQSRV_RC_Success);
        break;
    }
    case Input::Creation:
        server.Answer(collection, reply);
        Check(RemoveAppToken(Id, Name, Salt) == VQSRV_RC_Success);
        GenerateAndSaveAppToken(Id, Name, Salt, User, Password);
        break;
    case Input::Recreation: {
        server.Answer(collection + "7/Actions/VqsZarnAppAccount.RecreateAccount/", reply);
        const std::string before = server.File();
        Check(ReactivateAppToken(Id, Name, Salt, User, Password) == VQSRV_RC_Success || server.File() == before);
        break;
    }
    case Input::Login: {
        server.Answer(sim::RedfishService::SessionsPath, reply);
        redfish::Client client("vnic:");
        const VQSRV_RC rc = client.Login(redfish::AppId(Id), Name, Salt);
        Check((rc == VQSRV_RC_Success) == !client.sessionAuthToken.empty());
        break;
    }
    default: {
        server.Answer("/redfish/v1", reply);
        auto type = Zarn::UTIL::ZARN_Unknown;
        Check(Zarn::UTIL::DetectZARNUsingVNIC(Id, type) == VQSRV_RC_Success || type == Zarn::UTIL::ZARN_Unknown);
        Check(type <= Zarn::UTIL::ZARN_NewestFamily || type == Zarn::UTIL::ZARN_LaterGeneration);
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Server s_Server;

    const wire::View input({data, size});
    if (const int subject = input[Input::Choice] % Input::SubjectCount; subject == Input::TokenFile) {
        TryTokenFile(s_Server, wire::AsText(input[Input::File]));
    } else {
        s_Server.Reset();
        TryReply(s_Server, subject, MakeReply(input));
    }
    return 0;
}
