#pragma once

#include "simulator/Identity.h"
#include "simulator/Packet.h"
#include "simulator/Sessions.h"

#include <functional>
#include <mutex>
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

    RedfishService(const Identity& identity, Sessions& sessions);

    /// Serves a method on a target, or with a final "*" on all targets that begin so. The latest matching route
    /// wins, which lets a test put its own answer in place of the service's.
    void Route(std::string method, std::string target, Handler handler);

    HttpReply Serve(const HttpCall& call);

    /// The same for a whole HTTP/1.1 request text, as the blob store carries it.
    std::string ServeText(const std::string& request);

    std::vector<HttpCall> Received() const;

    /// Switched off where the record of requests would grow without bound.
    bool keepRequests = true;

private:
    struct Entry {
        std::string method;
        std::string target;
        Handler handler;
    };

    HttpReply ServiceRoot() const;

    const Identity& m_identity;
    [[maybe_unused]] Sessions& m_sessions;
    mutable std::recursive_mutex m_lock;
    std::vector<Entry> m_routes;
    std::vector<HttpCall> m_received;
};

} // namespace sim
