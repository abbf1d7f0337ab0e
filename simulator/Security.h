#pragma once

#include "simulator/Cipher.h"
#include "simulator/Identity.h"
#include "simulator/Pki.h"
#include "simulator/Sessions.h"

namespace sim {

/// The security of one channel, from the processor's side.
struct Link {
    struct Agreement {
        Bytes transcript; ///< what a certificate login must sign
        Cipher fromHost;
        Cipher toHost;
    };

    int boot = 0;                 ///< the run of the processor that this belongs to
    std::optional<Key> offered{}; ///< the ECDH key sent with the certificate
    std::optional<Agreement> agreed{};
    std::string token{}; ///< the session's; empty without a login
};

/// Key agreement, logins, and the protection of packets.
class Security {
public:
    static constexpr std::uint16_t CertificateCommand = 0x0140;
    static constexpr std::uint16_t KeyAgreementCommand = 0x0141;
    static constexpr std::uint16_t LoginCommand = 0x0078;
    static constexpr std::uint16_t CertificateLoginCommand = 0x014A;

    enum Status : std::uint32_t { Ok = 0, Refused = 0x21 };

    Security(const Identity& identity, Sessions& sessions) : m_identity(identity), m_sessions(sessions) {}

    Packet HandleCertificate(const Packet& request, Link& link);
    Packet HandleKeyAgreement(const Packet& request, Link& link);
    Packet HandleLogin(const Packet& request, Link& link);
    Packet HandleCertificateLogin(const Packet& request, Link& link);

    /// The request in the clear, without session id and encryption flag. Nothing for one that should be encrypted
    /// and is not, or whose key, tag, counter or session id is wrong.
    std::optional<Packet> Open(const Packet& wire, Link& link);

    /// Whether the link may ask for this: a closed session may not, and above security state 3 one must be open.
    bool Admits(const Packet& request, const Link& link) const;

    /// The response as it goes over the wire.
    static Packet Seal(Packet response, Link& link);

    /// Forgets every key, as a reboot does.
    void Restart() { ++m_boot; }

    /// What the processor proves itself with. Unless a test sets one, the first use makes a factory certificate.
    std::optional<Certificate> certificate;

    /// When set, offered and duly signed in place of a real ECDH key.
    std::optional<Bytes> offeredPoint;

    /// The IV with which responses begin, and the 4 bytes behind it; random when empty.
    Bytes firstIv;

    Bytes lastKey;    ///< the key that was agreed last
    int rejected = 0; ///< how many requests Open has turned away

private:
    Packet Logout(const Packet& request, Link& link);

    const Identity& m_identity;
    Sessions& m_sessions;
    int m_boot = 0;
};

} // namespace sim
