#include "simulator/Pki.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <stdexcept>

namespace sim {
namespace {

constexpr long Day = 24 * 60 * 60;

/// What `write` puts into a memory BIO.
template <class Write>
Bytes Written(Write write)
{
    const auto bio = Own(BIO_new(BIO_s_mem()), BIO_free_all);
    Require(write(bio.get()) == 1, "encoding");
    Bytes bytes(BIO_ctrl_pending(bio.get()));
    BIO_read(bio.get(), bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

Bytes ExportKey(decltype(i2d_PKCS8PrivateKey_bio) write, const EVP_PKEY* key, const std::string& password)
{
    const EVP_CIPHER* const cipher = password.empty() ? nullptr : EVP_aes_256_cbc();
    return Written([&](BIO* bio) {
        return write(bio, key, cipher, password.c_str(), static_cast<int>(password.size()), nullptr, nullptr);
    });
}

std::shared_ptr<X509_NAME> ParseName(const std::string& text)
{
    auto name = Own(X509_NAME_new(), X509_NAME_free);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t equals = text.find('=', start);
        const std::size_t end = std::min(text.find(", ", start), text.size());
        const std::string field = text.substr(start, equals - start);
        const Bytes value = ToBytes(text.substr(equals + 1, end - equals - 1));
        Require(X509_NAME_add_entry_by_txt(name.get(), field.c_str(), MBSTRING_UTF8, value.data(),
                                           static_cast<int>(value.size()), -1, 0) == 1,
                "adding to a name");
        start = end + 2;
    }
    return name;
}

void AddExtension(X509* certificate, int id, const std::string& value)
{
    const auto extension = Own(X509V3_EXT_conf_nid(nullptr, nullptr, id, value.c_str()), X509_EXTENSION_free);
    Require(X509_add_ext(certificate, extension.get(), -1) == 1, "adding an extension");
}

} // namespace

void Require(bool succeeded, const char* what)
{
    if (succeeded)
        return;
    const char* const reason = ERR_reason_error_string(ERR_get_error());
    throw std::runtime_error(std::string(what) + " failed: " + (reason != nullptr ? reason : "no reason given"));
}

Bytes RandomBytes(std::size_t count)
{
    Bytes bytes(count);
    Require(RAND_bytes(bytes.data(), static_cast<int>(count)) == 1, "drawing random bytes");
    return bytes;
}

Bytes Hash(const char* digest, const Bytes& data)
{
    Bytes hash(EVP_MAX_MD_SIZE);
    std::size_t size = 0;
    Require(EVP_Q_digest(nullptr, digest, nullptr, data.data(), data.size(), hash.data(), &size) == 1, "hashing");
    hash.resize(size);
    return hash;
}

Key Key::Ec(const char* curve)
{
    return Key(Own(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve), EVP_PKEY_free));
}

Key Key::Rsa(unsigned bits)
{
    return Key(Own(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", std::size_t{bits}), EVP_PKEY_free));
}

Bytes Key::Der(const std::string& password) const
{
    return ExportKey(i2d_PKCS8PrivateKey_bio, Get(), password);
}

std::string Key::Pem(const std::string& password) const
{
    return ToText(ExportKey(PEM_write_bio_PKCS8PrivateKey, Get(), password));
}

Bytes Key::Sign(const char* digest, const Bytes& data) const
{
    const auto context = Own(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    auto size = static_cast<std::size_t>(EVP_PKEY_get_size(Get()));
    Bytes signature(size);
    Require(EVP_DigestSignInit_ex(context.get(), nullptr, digest, nullptr, nullptr, Get(), nullptr) == 1 &&
                EVP_DigestSign(context.get(), signature.data(), &size, data.data(), data.size()) == 1,
            "signing");
    signature.resize(size);
    return signature;
}

bool Key::Verifies(const char* digest, const Bytes& data, const Bytes& signature) const
{
    const auto context = Own(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const bool verified =
        EVP_DigestVerifyInit_ex(context.get(), nullptr, digest, nullptr, nullptr, Get(), nullptr) == 1 &&
        EVP_DigestVerify(context.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
    ERR_clear_error();
    return verified;
}

Certificate Certificate::SelfSigned(const Profile& profile, const Key& key)
{
    return Make(profile, key, nullptr);
}

Certificate Certificate::Authority(const std::string& subject)
{
    return SelfSigned({.subject = subject, .isAuthority = true});
}

Certificate Certificate::Issue(const Profile& profile, const Key& key) const
{
    return Make(profile, key, this);
}

std::optional<Certificate> Certificate::FromDer(const Bytes& der)
{
    const std::uint8_t* next = der.data();
    const std::shared_ptr<X509> parsed(d2i_X509(nullptr, &next, std::ssize(der)), X509_free);
    EVP_PKEY* const key = parsed ? X509_get_pubkey(parsed.get()) : nullptr;
    ERR_clear_error();
    return key != nullptr ? std::optional(Certificate(parsed, Key(Own(key, EVP_PKEY_free)))) : std::nullopt;
}

Certificate Certificate::Make(const Profile& profile, const Key& key, const Certificate* signer)
{
    static std::atomic<long> s_serial{0};

    Certificate made(Own(X509_new(), X509_free), key);
    X509* const x509 = made.Get();
    if (signer == nullptr)
        signer = &made;

    X509_set_version(x509, X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), ++s_serial);
    X509_gmtime_adj(X509_getm_notBefore(x509), -2 * Day);
    X509_gmtime_adj(X509_getm_notAfter(x509), profile.expired ? -Day : 365 * Day);
    X509_set_pubkey(x509, key.Get());
    X509_set_subject_name(x509, ParseName(profile.subject).get());
    X509_set_issuer_name(x509, profile.issuer.empty() ? X509_get_subject_name(signer->Get())
                                                      : ParseName(profile.issuer).get());
    if (profile.isAuthority)
        AddExtension(x509, NID_basic_constraints, "critical,CA:TRUE");
    if (!profile.altNames.empty())
        AddExtension(x509, NID_subject_alt_name, profile.altNames);
    Require(X509_sign(x509, signer->m_key.Get(), EVP_get_digestbyname(profile.digest)) > 0, "signing a certificate");
    return made;
}

Bytes Certificate::Der() const
{
    return Written([&](BIO* bio) { return i2d_X509_bio(bio, Get()); });
}

std::string Certificate::Pem() const
{
    return ToText(Written([&](BIO* bio) { return PEM_write_bio_X509(bio, Get()); }));
}

Bytes Certificate::Pfx(const std::string& password) const
{
    const auto bundle =
        Own(PKCS12_create(password.c_str(), nullptr, m_key.Get(), Get(), nullptr, 0, 0, 0, 0, 0), PKCS12_free);
    return Written([&](BIO* bio) { return i2d_PKCS12_bio(bio, bundle.get()); });
}

} // namespace sim
