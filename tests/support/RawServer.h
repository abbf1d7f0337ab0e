// A server that answers with whatever bytes a test gives it, for responses that no real server would send.
#pragma once

#include "simulator/Listener.h"

#include <mutex>
#include <string>
#include <vector>

namespace test {

inline const sim::Endpoint PlainTcp{.certificate = std::nullopt};

class RawServer {
public:
    enum Then { HangUp, StayOpen };

    /// Speaks TLS unless given PlainTcp.
    explicit RawServer(const sim::Endpoint& endpoint = {});

    /// Sets what follows each request from now on. At first that is a hang-up without an answer.
    void Answer(std::string bytes, Then then = HangUp);

    /// The whole requests that have arrived, byte for byte.
    std::vector<std::string> Requests() const;

    /// "https://127.0.0.1:<port>", or "http://" for plain TCP.
    std::string Url() const { return m_scheme + m_listener.Address() + ":" + std::to_string(Port()); }

    std::uint16_t Port() const { return m_listener.Port(); }
    int ConnectionCount() const { return m_listener.ConnectionCount(); }

private:
    bool AnswerOne(const sim::Peer& peer);

    std::string m_scheme;
    mutable std::mutex m_lock;
    std::string m_answer;
    Then m_then = HangUp;
    std::vector<std::string> m_requests;
    sim::Listener m_listener;
};

} // namespace test
