#include "support/RawServer.h"

namespace test {

RawServer::RawServer(const sim::Endpoint& endpoint)
    : m_scheme(endpoint.certificate ? "https://" : "http://"), m_listener(endpoint, [this](const sim::Peer& peer) {
          while (AnswerOne(peer)) {
          }
      })
{
}

void RawServer::Answer(std::string bytes, Then then)
{
    const std::lock_guard lock(m_lock);
    m_answer = std::move(bytes);
    m_then = then;
}

std::vector<std::string> RawServer::Requests() const
{
    const std::lock_guard lock(m_lock);
    return m_requests;
}

bool RawServer::AnswerOne(const sim::Peer& peer)
{
    std::string request;
    if (!peer.ReadRequest(request))
        return false;

    std::unique_lock lock(m_lock);
    m_requests.push_back(request);
    const std::string answer = m_answer;
    const Then then = m_then;
    lock.unlock();
    return peer.Write(answer) && then == StayOpen;
}

} // namespace test
