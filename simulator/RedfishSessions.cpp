// The Redfish service's sessions: its logins, its logout, and the check of a request's token.

#include "simulator/RedfishService.h"

#include <algorithm>
#include <cctype>

namespace sim {
namespace {

HttpReply Unauthorized()
{
    return HttpReply::Error(401, "Base.1.0.NoValidSession");
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

void RedfishService::RouteSessions()
{
    Route("POST", SessionsPath, [this](const HttpCall& call) { return LogIn(call); });
    Route("GET", CertificateLoginPath, [this](const HttpCall& call) { return LogInWithCertificate(call); });
    RouteInSession("DELETE", std::string(SessionsPath) + "*", [this](const HttpCall& call) { return LogOut(call); });
}

void RedfishService::RouteInSession(std::string method, std::string target, Handler handler)
{
    Route(std::move(method), std::move(target), [this, handler = std::move(handler)](const HttpCall& call) {
        return m_sessions.Find(call.Header("X-Auth-Token")) ? handler(call) : Unauthorized();
    });
}

HttpReply RedfishService::GrantSession(const std::string& owner)
{
    const Sessions::Session session = m_sessions.Open(owner);
    HttpReply reply = HttpReply::Json(201, R"({"Id":")" + session.id + R"("})");
    reply.headers.emplace_back("X-Auth-Token", session.token);
    reply.headers.emplace_back("Location", SessionsPath + session.id + "/");
    return reply;
}

HttpReply RedfishService::LogIn(const HttpCall& call)
{
    if (call.JsonText("AppToken"))
        return applicationLogin ? applicationLogin(call) : Unauthorized();

    const auto user = call.JsonText("UserName");
    const auto password = call.JsonText("Password");
    if (!user || !password)
        return HttpReply::Error(400, "Base.1.0.PropertyMissing");
    return m_sessions.CheckPassword(*user, *password) ? GrantSession(*user) : Unauthorized();
}

/// The page belongs to the web interface, which names the session by an absolute URL and in capitals. The session
/// collection knows it in lower case only.
HttpReply RedfishService::LogInWithCertificate(const HttpCall& call)
{
    if (!m_sessions.IsEnrolled(call.clientCertificate))
        return Unauthorized();
    const Sessions::Session session = m_sessions.Open("certificate");
    const std::string location = "https://" + call.Header("Host") + SessionsPath + Upper(session.id) + "/";
    return {200, {{"Content-Type", "text/html"}, {"X-Auth-Token", session.token}, {"Location", location}}, "<html/>"};
}

HttpReply RedfishService::LogOut(const HttpCall& call)
{
    std::string id = call.target.substr(std::string_view(SessionsPath).size());
    if (id.ends_with('/'))
        id.pop_back();
    return m_sessions.Close(id) ? HttpReply::Json(200, "{}") : HttpReply::Error(404, "Base.1.0.ResourceMissingAtURI");
}

} // namespace sim
