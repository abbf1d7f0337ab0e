/*
 * Serves the collection of application accounts over Redfish and keeps it in one map by Id. The
 * constructor ties the handlers to their targets. Those that change the map first work out who is
 * calling and find the account by Id or by host application. Create and Recreate give out a new
 * token in their reply, and the login handler compares what an application sends with the token
 * stored here.
 */
#include "simulator/AppAccounts.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace sim {
namespace {

constexpr std::string_view RecreateAction = "/Actions/VqsZarnAppAccount.RecreateAccount/";

HttpReply NotFound()
{
    return HttpReply::Error(404, "Base.1.0.ResourceMissingAtURI");
}

HttpReply Forbidden()
{
    return HttpReply::Error(403, "Base.1.0.InsufficientPrivilege");
}

std::string Quoted(const std::string& text)
{
    rapidjson::StringBuffer buffer;
    // The writer adds the quotes and escapes the text, so a name with a quote in it still gives
    // valid JSON.
    rapidjson::Writer(buffer).String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return buffer.GetString();
}

std::string Describe(const std::string& id, const AppAccounts::Account& account, bool expanded)
{
    std::string json = R"({"@odata.id":)" + Quoted(AppAccounts::Path + id + "/");
    if (expanded) {
        json += R"(,"Id":)" + Quoted(id) + R"(,"HostAppId":)" + Quoted(account.hostAppId) + R"(,"HostAppName":)" +
                Quoted(account.hostAppName);
    }
    return json + "}";
}

/// The account Id in a target that goes on with `suffix`, or an empty text.
std::string IdIn(std::string_view target, std::string_view suffix)
{
    // The target must begin with Path, as the routed ones do, because remove_prefix is undefined
    // on a shorter text. What is left, such as "101/", gives "101" for the suffix "/".
    target.remove_prefix(std::string_view(AppAccounts::Path).size());
    return std::string(target.ends_with(suffix) ? target.substr(0, target.size() - suffix.size()) : "");
}

} // namespace

AppAccounts::AppAccounts(RedfishService& redfish, Sessions& sessions) : m_redfish(redfish), m_sessions(sessions)
{
    const std::string path = Path;
    // The handlers capture this object, so it must stay in place for as long as the service can
    // call them.
    for (const std::string& target : {path, path + "?$expand=."})
        redfish.RouteInSession("GET", target, [this](const HttpCall& call) { return List(call); });
    redfish.RouteInSession("POST", path + "*", [this](const HttpCall& call) { return Recreate(call); });
    redfish.RouteInSession("POST", path, [this](const HttpCall& call) { return Create(call); });
    redfish.RouteInSession("DELETE", path + "*", [this](const HttpCall& call) { return Delete(call); });
    redfish.applicationLogin = [this](const HttpCall& call) { return LogIn(call); };
}

AppAccounts::Account* AppAccounts::Find(const std::string& hostAppId)
{
    for (auto& [id, account] : accounts) {
        if (account.hostAppId == hostAppId)
            return &account;
    }
    return nullptr;
}

HttpReply AppAccounts::List(const HttpCall& call) const
{
    std::string members;
    // Any target but the bare path is the one with $expand, which gets the members in full.
    for (const auto& [id, account] : accounts)
        members.append(members.empty() ? "" : ",").append(Describe(id, account, call.target != Path));
    return HttpReply::Json(200, R"({"Members":[)" + members + "]}");
}

HttpReply AppAccounts::Create(const HttpCall& call)
{
    const auto hostAppId = call.JsonText("HostAppId");
    const auto hostAppName = call.JsonText("HostAppName");
    if (!CallingApplication(call).empty())
        return Forbidden();
    if (!hostAppId || !hostAppName)
        return HttpReply::Error(400, "Base.1.0.PropertyMissing");
    if (Find(*hostAppId) != nullptr)
        return HttpReply::Error(409, "Base.1.0.ResourceAlreadyExists");

    // Ids count up from 101, and one is not handed out again after its account is deleted.
    const std::string id = std::to_string(++m_lastId);
    // The assignment builds a new Account, whose default initializers draw a fresh token and make
    // it active.
    const Account& account = accounts[id] = {*hostAppId, *hostAppName};
    HttpReply reply = HttpReply::Json(201, Describe(id, account, true));
    reply.headers.emplace_back("X-Auth-AppToken", account.token);
    return reply;
}

HttpReply AppAccounts::Recreate(const HttpCall& call)
{
    const auto found = accounts.find(IdIn(call.target, RecreateAction));
    // The result of the lookup is judged after the caller, so an application gets 403 even for an
    // Id that does not exist.
    if (!CallingApplication(call).empty())
        return Forbidden();
    if (found == accounts.end())
        return NotFound();
    const auto hostAppId = call.JsonText("HostAppId");
    const auto hostAppName = call.JsonText("HostAppName");
    // An absent name is unequal to the stored one and so is refused too. The HostAppId only has to
    // be present and may differ from the old one.
    if (!hostAppId || hostAppName != found->second.hostAppName)
        return HttpReply::Error(400, "Base.1.0.ActionParameterMissing");

    // Redfish reports the outcome of an action in the form of an error, even a good one.
    found->second = {*hostAppId, *hostAppName};
    return HttpReply::Json(200, R"({"error":{"@Message.ExtendedInfo":[{"MessageId":"Zarn.1.0.AccountRecreated",)"
                                R"("MessageArgs":[")" +
                                    found->second.token + R"("]}]}})");
}

HttpReply AppAccounts::Delete(const HttpCall& call)
{
    const auto found = accounts.find(IdIn(call.target, "/"));
    if (found == accounts.end())
        return NotFound();
    // A user's call has an empty caller and passes for any account.
    if (const std::string caller = CallingApplication(call); !caller.empty() && caller != found->second.hostAppId)
        return Forbidden();
    accounts.erase(found);
    return HttpReply::Json(200, "{}");
}

} // namespace sim
