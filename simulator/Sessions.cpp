#include "simulator/Sessions.h"

#include "simulator/Pki.h"

namespace sim {

std::string RandomHex(std::size_t count)
{
    Bytes digits = RandomBytes(count);
    for (auto& digit : digits)
        digit = static_cast<std::uint8_t>("0123456789abcdef"[digit % 16]);
    return ToText(digits);
}

void Sessions::AddUser(const std::string& name, const std::string& password, std::uint32_t privileges)
{
    const std::lock_guard lock(m_lock);
    m_users[name] = {password, privileges};
}

std::optional<std::uint32_t> Sessions::CheckPassword(const std::string& name, const std::string& password) const
{
    const std::lock_guard lock(m_lock);
    const auto user = m_users.find(name);
    return user != m_users.end() && user->second.first == password ? std::optional(user->second.second) : std::nullopt;
}

void Sessions::EnrolCertificate(const Bytes& der)
{
    const std::lock_guard lock(m_lock);
    m_certificates.insert(ToText(der));
}

bool Sessions::IsEnrolled(const Bytes& der) const
{
    const std::lock_guard lock(m_lock);
    return m_certificates.contains(ToText(der));
}

void Sessions::ChooseNextToken(std::string token)
{
    const std::lock_guard lock(m_lock);
    m_nextToken = std::move(token);
}

Sessions::Session Sessions::Open(const std::string& owner)
{
    const std::lock_guard lock(m_lock);
    const Session session{"session" + std::to_string(++m_opened), m_nextToken.value_or(RandomHex(32)), owner};
    m_nextToken.reset();
    return m_byToken[session.token] = session;
}

std::optional<Sessions::Session> Sessions::Find(const std::string& token) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_byToken.find(token);
    return found != m_byToken.end() ? std::optional(found->second) : std::nullopt;
}

bool Sessions::Close(const std::string& id)
{
    const std::lock_guard lock(m_lock);
    return std::erase_if(m_byToken, [&](const auto& entry) { return entry.second.id == id; }) != 0;
}

void Sessions::CloseAll()
{
    const std::lock_guard lock(m_lock);
    m_byToken.clear();
}

std::size_t Sessions::OpenCount() const
{
    const std::lock_guard lock(m_lock);
    return m_byToken.size();
}

std::size_t Sessions::EverOpenedCount() const
{
    const std::lock_guard lock(m_lock);
    return m_opened;
}

} // namespace sim
