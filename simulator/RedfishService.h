#pragma once

#include "simulator/Identity.h"
#include "simulator/Packet.h"
#include "simulator/Sessions.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpCall {
    std::string method;
    std::string target; ///< path and query
    HttpFields headers;
    std::string body;
    Bytes clientCertificate; ///< DER, when the TLS connection presented one

    /// The first header of that name in any letter case, or an empty text.
    std::string Header(const std::string& name) const;

    /// A text member of the body, when that is a JSON object which has one of this name.
    std::optional<std::string> JsonText(const char* name) const;
};

struct HttpReply {
    int status = 200;
    HttpFields headers;
    std::string body;

    static HttpReply Json(int status, std::string body);

    /// A Redfish error body with one message id.
    static HttpReply Error(int status, const std::string& messageId);
};

/// The processor's one Redfish service, whichever way a request arrives. Safe from any thread; handlers run one at
/// a time.
class RedfishService {
public:
    using Handler = std::function<HttpReply(const HttpCall&)>;

    static constexpr const char* SessionsPath = "/redfish/v1/SessionService/Sessions/";
    static constexpr const char* CertificateLoginPath = "/html/login_cert.html";

    /// Within a session: a GET describes the server, and a POST gets its own body back, whatever the size.
    static constexpr const char* SystemPath = "/redfish/v1/Systems/1";
    static constexpr const char* EchoPath = "/redfish/v1/Oem/Vqs/Echo";

    RedfishService(const Identity& identity, Sessions& sessions);

    /// Serves a method on a target, or with a final "*" on all targets that begin so. The latest matching route
    /// wins, which lets a test put its own answer in place of the service's.
    void Route(std::string method, std::string target, Handler handler);

    /// The same, but a request without the token of an open session is answered 401.
    void RouteInSession(std::string method, std::string target, Handler handler);

    /// Opens a session and gives the answer to the login that earned it: 201, with the token and the location.
    HttpReply GrantSession(const std::string& owner);

    HttpReply Serve(const HttpCall& call);

    /// The same for a whole HTTP/1.1 request text, as the blob store carries it.
    std::string ServeText(const std::string& request);

    std::vector<HttpCall> Received() const;

    /// Answers a POST to the session collection whose body has an "AppToken". Without it, those are answered 401.
    Handler applicationLogin;

    /// Switched off where the record of requests would grow without bound.
    bool keepRequests = true;

private:
    struct Entry {
        std::string method;
        std::string target;
        Handler handler;
    };

    HttpReply ServiceRoot() const;

    void RouteSessions();
    HttpReply LogIn(const HttpCall& call);
    HttpReply LogInWithCertificate(const HttpCall& call);
    HttpReply LogOut(const HttpCall& call);

    const Identity& m_identity;
    Sessions& m_sessions;
    mutable std::recursive_mutex m_lock;
    std::vector<Entry> m_routes;
    std::vector<HttpCall> m_received;
};

} // namespace sim
