#pragma once

#include "simulator/Packet.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace sim {

/// `count` random lower-case hexadecimal digits.
std::string RandomHex(std::size_t count);

/// Who may log in, and who has. The channel and the Redfish service share it, so a channel's session id is a valid
/// Redfish token. Safe from any thread.
class Sessions {
public:
    /// The user that every processor starts with.
    static constexpr const char* User = "admin";
    static constexpr const char* Password = "correct horse";
    static constexpr std::uint32_t Privileges = 0x1F;

    struct Session {
        std::string id;    ///< the last segment of its Redfish location
        std::string token; ///< 32 characters
        std::string owner;
    };

    Sessions() { AddUser(User, Password, Privileges); }

    void AddUser(const std::string& name, const std::string& password, std::uint32_t privileges);

    /// The user's privileges, when the password is right.
    std::optional<std::uint32_t> CheckPassword(const std::string& name, const std::string& password) const;

    void EnrolCertificate(const Bytes& der);
    bool IsEnrolled(const Bytes& der) const;

    /// Makes the next session get this token in place of a random one.
    void ChooseNextToken(std::string token);

    Session Open(const std::string& owner);
    std::optional<Session> Find(const std::string& token) const;

    /// False when there is no such session.
    bool Close(const std::string& id);
    void CloseAll();

    std::size_t OpenCount() const;
    std::size_t EverOpenedCount() const;

private:
    mutable std::mutex m_lock;
    std::map<std::string, std::pair<std::string, std::uint32_t>> m_users;
    std::set<std::string> m_certificates;
    std::map<std::string, Session> m_byToken;
    std::optional<std::string> m_nextToken;
    std::size_t m_opened = 0;
};

} // namespace sim
