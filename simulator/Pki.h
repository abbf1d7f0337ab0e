// Keys and certificates, made on the spot for the simulated processor and for tests. Copies share the OpenSSL
// object, which never changes. Whatever fails unexpectedly throws std::runtime_error.
#pragma once

#include "simulator/Packet.h"

#include <openssl/types.h>

#include <memory>
#include <optional>
#include <string>

namespace sim {

/// Throws, with OpenSSL's reason, unless the step that `what` names succeeded.
void Require(bool succeeded, const char* what);

/// Takes over an OpenSSL object that was just made; throws when it is null.
template <class T>
std::shared_ptr<T> Own(T* object, void (*release)(T*))
{
    Require(object != nullptr, "making an object");
    return {object, release};
}

Bytes RandomBytes(std::size_t count);

/// The hash of the data; `digest` is a name such as "SHA384".
Bytes Hash(const char* digest, const Bytes& data);

class Key {
public:
    /// An EC key takes a millisecond to make and an RSA key hundreds, so prefer EC where the kind does not matter.
    static Key Ec(const char* curve = "P-384");
    static Key Rsa(unsigned bits = 2048);

    explicit Key(std::shared_ptr<EVP_PKEY> key) : m_key(std::move(key)) {}

    EVP_PKEY* Get() const { return m_key.get(); }

    /// The private key as PKCS #8, encrypted unless the password is empty.
    Bytes Der(const std::string& password = "") const;
    std::string Pem(const std::string& password = "") const;

    /// Hash the data with `digest`, then sign or verify with PKCS #1 v1.5 or ECDSA.
    Bytes Sign(const char* digest, const Bytes& data) const;
    bool Verifies(const char* digest, const Bytes& data, const Bytes& signature) const;

private:
    std::shared_ptr<EVP_PKEY> m_key;
};

/// What a new certificate says. Names are written as "CN=Name, O=Organisation".
struct Profile {
    std::string subject = "CN=Simulated";
    std::string issuer{};   ///< when empty, the signer's subject
    std::string altNames{}; ///< such as "DNS:localhost,IP:127.0.0.1"
    bool isAuthority = false;
    bool expired = false; ///< by the real clock, which is the one that OpenSSL reads
    const char* digest = "SHA384";
};

/// A certificate with its key.
class Certificate {
public:
    /// Signed with its own key, whatever issuer the profile names.
    static Certificate SelfSigned(const Profile& profile = {}, const Key& key = Key::Ec());

    /// A self-signed certificate authority.
    static Certificate Authority(const std::string& subject = "CN=Simulated Authority");

    /// A certificate of which only the public key is known; nothing when the bytes are not one.
    static std::optional<Certificate> FromDer(const Bytes& der);

    /// A certificate signed with this one's key.
    Certificate Issue(const Profile& profile = {}, const Key& key = Key::Ec()) const;

    X509* Get() const { return m_certificate.get(); }
    const Key& GetKey() const { return m_key; }

    Bytes Der() const;
    std::string Pem() const;

    /// The certificate and its private key as a PKCS #12 bundle.
    Bytes Pfx(const std::string& password) const;

private:
    Certificate(std::shared_ptr<X509> certificate, Key key)
        : m_certificate(std::move(certificate)), m_key(std::move(key))
    {
    }

    static Certificate Make(const Profile& profile, const Key& key, const Certificate* signer);

    std::shared_ptr<X509> m_certificate;
    Key m_key;
};

} // namespace sim
