#include "simulator/RedfishService.h"

#include <rapidjson/document.h>

#include <sstream>
#include <utility>

#include <strings.h>

namespace sim {
namespace {

constexpr const char* System = R"({"Id":"1","Model":"Simulated Server","SerialNumber":"SIM0001","PowerState":"On"})";

bool Matches(std::string_view pattern, std::string_view target)
{
    return pattern.ends_with('*') ? target.starts_with(pattern.substr(0, pattern.size() - 1)) : target == pattern;
}

std::optional<HttpCall> ParseRequest(const std::string& text)
{
    const std::size_t headEnd = text.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return std::nullopt;

    HttpCall call;
    std::istringstream head(text.substr(0, headEnd + 2));
    std::string line;
    head >> call.method >> call.target;
    if (!std::getline(head, line) || line != " HTTP/1.1\r")
        return std::nullopt;
    while (std::getline(head, line)) {
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos || !line.ends_with('\r'))
            return std::nullopt;
        call.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2, line.size() - colon - 3));
    }

    call.body = text.substr(headEnd + 4);
    if (!call.body.empty() && call.Header("Content-Length") != std::to_string(call.body.size()))
        return std::nullopt;
    return call;
}

std::string FormatResponse(const HttpReply& reply)
{
    std::ostringstream text;
    text << "HTTP/1.1 " << reply.status << (reply.status < 300 ? " OK" : " Refused") << "\r\n";
    for (const auto& [name, value] : reply.headers)
        text << name << ": " << value << "\r\n";
    text << "Content-Length: " << reply.body.size() << "\r\n\r\n" << reply.body;
    return text.str();
}

} // namespace

std::string HttpCall::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return {};
}

std::optional<std::string> HttpCall::JsonText(const char* name) const
{
    rapidjson::Document document;
    if (document.Parse(body.data(), body.size()).HasParseError() || !document.IsObject())
        return std::nullopt;
    const auto member = std::as_const(document).FindMember(name);
    if (member == std::as_const(document).MemberEnd() || !member->value.IsString())
        return std::nullopt;
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

HttpReply HttpReply::Json(int status, std::string body)
{
    return {status, {{"Content-Type", "application/json; charset=utf-8"}}, std::move(body)};
}

HttpReply HttpReply::Error(int status, const std::string& messageId)
{
    return Json(status, R"({"error":{"@Message.ExtendedInfo":[{"MessageId":")" + messageId + R"("}]}})");
}

RedfishService::RedfishService(const Identity& identity, Sessions& sessions)
    : m_identity(identity), m_sessions(sessions)
{
    for (const char* root : {"/redfish/v1", "/redfish/v1/"})
        Route("GET", root, [this](const HttpCall&) { return ServiceRoot(); });
    RouteSessions();
    RouteInSession("GET", SystemPath, [](const HttpCall&) { return HttpReply::Json(200, System); });
    RouteInSession("POST", EchoPath, [](const HttpCall& call) {
        return HttpReply{200, {{"Content-Type", call.Header("Content-Type")}}, call.body};
    });
}

void RedfishService::Route(std::string method, std::string target, Handler handler)
{
    const std::lock_guard lock(m_lock);
    m_routes.insert(m_routes.begin(), {std::move(method), std::move(target), std::move(handler)});
}

HttpReply RedfishService::Serve(const HttpCall& call)
{
    const std::lock_guard lock(m_lock);
    if (keepRequests)
        m_received.push_back(call);
    for (const Entry& route : m_routes) {
        if (route.method == call.method && Matches(route.target, call.target))
            return route.handler(call);
    }
    return HttpReply::Error(404, "Base.1.0.ResourceMissingAtURI");
}

std::string RedfishService::ServeText(const std::string& request)
{
    const auto call = ParseRequest(request);
    return FormatResponse(call ? Serve(*call) : HttpReply::Error(400, "Base.1.0.UnrecognizedRequestBody"));
}

std::vector<HttpCall> RedfishService::Received() const
{
    const std::lock_guard lock(m_lock);
    return m_received;
}

HttpReply RedfishService::ServiceRoot() const
{
    return HttpReply::Json(200, R"({"Id":"RootService","Oem":{"Vqs":{"Moniker":{"PRODGEN":"Zarn )" +
                                    std::to_string(m_identity.generation) + R"("}}}})");
}

} // namespace sim
