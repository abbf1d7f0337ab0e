#include <redozuzo/foundation/crypto/PublicKeyContext.hpp>

#include "foundation/Trace.h"
#include "foundation/crypto/BackEnd.h"
#include "foundation/crypto/Encodings.h"
#include "foundation/crypto/Trust.h"

#include <redozuzo/Settings.h>

#include <openssl/pkcs12.h>
#include <openssl/rsa.h>

namespace vqsrv::crypto {
namespace {

using namespace Algorithm;

struct SignatureAlgorithm {
    int id;
    PubKeyCipherType scheme;
    DigestType digest;
};

constexpr SignatureAlgorithm SignatureAlgorithms[] = {
    {NID_md5WithRSAEncryption, RSA_PKCS1, Algorithm::MD5},
    {NID_sha1WithRSAEncryption, RSA_PKCS1, SHA_1},
    {NID_sha256WithRSAEncryption, RSA_PKCS1, SHA_256},
    {NID_sha384WithRSAEncryption, RSA_PKCS1, SHA_384},
    {NID_sha512WithRSAEncryption, RSA_PKCS1, SHA_512},
    {NID_ecdsa_with_SHA1, ECDSA, SHA_1},
    {NID_ecdsa_with_SHA256, ECDSA, SHA_256},
    {NID_ecdsa_with_SHA384, ECDSA, SHA_384},
    {NID_ecdsa_with_SHA512, ECDSA, SHA_512},
    {NID_rsassaPss, RSA_PSS, UnknownDigest},
};

SignatureAlgorithm FindSignatureAlgorithm(int id)
{
    for (const SignatureAlgorithm& algorithm : SignatureAlgorithms) {
        if (algorithm.id == id)
            return algorithm;
    }
    return {id, UnknownPubKeyCipher, UnknownDigest};
}

bool IsRsa(const EVP_PKEY* key)
{
    return key != nullptr && EVP_PKEY_is_a(key, "RSA") == 1;
}

PubKeyCipherType AlgorithmOf(const EVP_PKEY* key)
{
    if (IsRsa(key)) {
        const int bits = EVP_PKEY_get_bits(key);
        return bits == 1024 ? RSA_1024 : bits == 2048 ? RSA_2048 : bits == 4096 ? RSA_4096 : UnknownPubKeyCipher;
    }
    std::array<char, 64> curve{};
    const bool hasCurve =
        EVP_PKEY_is_a(key, "EC") == 1 && EVP_PKEY_get_group_name(key, curve.data(), curve.size(), nullptr) == 1;
    return hasCurve && std::string_view(curve.data()) == SN_secp384r1 ? EC_P384 : UnknownPubKeyCipher;
}

/// A context that `init` has made ready for one operation with the key, or null.
openssl::KeyContext Begin(const openssl::Key& key, int (*init)(EVP_PKEY_CTX*))
{
    openssl::KeyContext context(EVP_PKEY_CTX_new(key.get(), nullptr));
    return context && init(context.get()) == 1 ? std::move(context) : nullptr;
}

/// The same for a signature. PKCS #1 v1.5 names the digest's algorithm inside the signature; ECDSA does not.
openssl::KeyContext BeginSignature(const openssl::Key& key, int (*init)(EVP_PKEY_CTX*), DigestType type)
{
    openssl::KeyContext context = Begin(key, init);
    if (!context || !IsRsa(key.get()))
        return context;
    const EVP_MD* const digest = GetMsgDigestType(type);
    const bool ready = digest != nullptr && EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
                       EVP_PKEY_CTX_set_signature_md(context.get(), digest) == 1;
    return ready ? std::move(context) : nullptr;
}

class PublicKeyImpl final : public PublicKeyContext::ImplBase {
public:
    VQSRV_RC ImportCertificate(const void* data, std::size_t length, Encoding::Type encoding) override
    {
        if (m_certificate)
            return VQSRV_RC_InvalidOperation;
        m_certificate = ReadCertificate(wire::AsBytes(data, length), encoding);
        if (!m_certificate)
            return Fail(VQSRV_RC_InvalidDataFormat, "crypto::ImportCertificate", "X509 parse failed");
        return ProcessCertificate();
    }

    bool HasImportCertificateByName() const override { return false; }
    VQSRV_RC ImportCertificateByName(const char* /*name*/) override { return VQSRV_RC_NotSupported; }
    bool HasImportCertificateUI() const override { return false; }
    VQSRV_RC ImportCertificateUI() override { return VQSRV_RC_NotSupported; }

    VQSRV_RC ImportPFX(const void* data, std::size_t length, const char* password, Encoding::Type encoding) override
    {
        constexpr const char* Operation = "crypto::ImportPFX";
        if (m_certificate || m_publicKey || m_privateKey)
            return VQSRV_RC_InvalidOperation;
        if (CheckEncoding(wire::AsBytes(data, length), encoding) != Encoding::DER)
            return VQSRV_RC_InvalidDataFormat;

        const BIO_MemBuffer source(wire::AsBytes(data, length));
        const owned::Ptr<PKCS12, PKCS12_free> bundle(source.Get() ? d2i_PKCS12_bio(source.Get(), nullptr) : nullptr);
        if (!bundle)
            return Fail(VQSRV_RC_InvalidDataFormat, Operation, "d2i_PKCS12_bio failed");

        EVP_PKEY* privateKey = nullptr;
        X509* certificate = nullptr;
        if (PKCS12_parse(bundle.get(), password, &privateKey, &certificate, nullptr) != 1)
            return Fail(VQSRV_RC_InvalidDataFormat, Operation, "PKCS12_parse failed");
        m_privateKey.reset(privateKey);
        m_certificate.reset(certificate);
        return m_certificate ? ProcessCertificate()
                             : Fail(VQSRV_RC_InvalidDataFormat, Operation, "No certificate found");
    }

    VQSRV_RC ImportPrivateKey(const void* data, std::size_t length, const char* password,
                              Encoding::Type encoding) override
    {
        constexpr const char* Operation = "crypto::ImportPrivateKey";
        if (!m_publicKey || m_privateKey)
            return VQSRV_RC_InvalidOperation;
        m_privateKey = ReadPrivateKey(wire::AsBytes(data, length), password, encoding);
        if (!m_privateKey)
            return Fail(VQSRV_RC_InvalidDataFormat, Operation, "PKCS #8 import failed");
        if (X509_check_private_key(m_certificate.get(), m_privateKey.get()) != 1)
            return Fail(VQSRV_RC_InvalidDataFormat, Operation, "Private key doesn't match certificate");
        return VQSRV_RC_Success;
    }

    bool HasCertificate() const override { return m_certificate != nullptr; }
    bool HasPublicKey() const override { return m_publicKey != nullptr; }
    bool HasPrivateKey() const override { return m_privateKey != nullptr; }
    PubKeyCipherType GetPubKeyAlgorithm() const override { return m_algorithm; }

    VQSRV_RC GetSignatureAlgorithm(PubKeyCipherType* scheme, DigestType* digest) const override
    {
        const auto found =
            FindSignatureAlgorithm(m_certificate ? X509_get_signature_nid(m_certificate.get()) : NID_undef);
        if (scheme != nullptr)
            *scheme = found.scheme;
        if (digest != nullptr)
            *digest = found.digest;
        return m_certificate ? VQSRV_RC_Success : VQSRV_RC_GeneralFailure;
    }

    VQSRV_RC ExportCertificate(void* buffer, std::size_t* length, Encoding::Type encoding) const override
    {
        if (encoding != Encoding::DER)
            return VQSRV_RC_InvalidDataFormat;
        const BIO_MemBuffer der;
        if (!m_certificate || der.Get() == nullptr || i2d_X509_bio(der.Get(), m_certificate.get()) != 1)
            return Fail(VQSRV_RC_GeneralFailure, "crypto::ExportCertificate");
        if (*length < der.Text().size())
            return VQSRV_RC_InvalidSize;
        *length = der.Text().copy(static_cast<char*>(buffer), *length);
        return VQSRV_RC_Success;
    }

    X509* GetInternalCertificate() const override { return m_certificate.get(); }
    EVP_PKEY* GetInternalPrivateKey() const override { return m_privateKey.get(); }
    bool IsSelfSignedCertificate() const override { return m_selfSigned; }
    bool IsDefaultCertificate() const override { return m_factoryDefault; }

    VQSRV_RC ValidateCertificate() const override
    {
        if (m_factoryDefault)
            return VQSRV_RC_DefaultCertificate;
        if (m_selfSigned)
            return VQSRV_RC_SelfSignedCertificate;
        return trust::VerifiesAgainstAnyRoot(m_certificate.get(), "crypto::ValidateCertificate")
                   ? VQSRV_RC_Success
                   : VQSRV_RC_InvalidCertificateChain;
    }

    VQSRV_RC Encrypt(const unsigned char* in, std::size_t inLength, unsigned char* out,
                     std::size_t* outLength) const override
    {
        return RunRsa({"crypto::Encrypt", EVP_PKEY_encrypt_init, EVP_PKEY_encrypt}, m_publicKey, {in, inLength}, out,
                      outLength);
    }

    VQSRV_RC Decrypt(const unsigned char* in, std::size_t inLength, unsigned char* out,
                     std::size_t* outLength) const override
    {
        return RunRsa({"crypto::Decrypt", EVP_PKEY_decrypt_init, EVP_PKEY_decrypt}, m_privateKey, {in, inLength}, out,
                      outLength);
    }

    std::size_t GetSignatureSize() const override
    {
        return m_publicKey ? static_cast<std::size_t>(EVP_PKEY_get_size(m_publicKey.get())) : 0;
    }

    VQSRV_RC SignMsgDigest(DigestType type, const unsigned char* digest, std::size_t digestLength,
                           unsigned char* signature, std::size_t* signatureLength) const override
    {
        if (!m_privateKey)
            return VQSRV_RC_InvalidOperation;
        const openssl::KeyContext context = BeginSignature(m_privateKey, EVP_PKEY_sign_init, type);
        if (!context || EVP_PKEY_sign(context.get(), signature, signatureLength, digest, digestLength) != 1)
            return Fail(VQSRV_RC_GeneralFailure, "crypto::SignMsgDigest");
        return VQSRV_RC_Success;
    }

    VQSRV_RC VerifyMsgDigest(DigestType type, const unsigned char* digest, std::size_t digestLength,
                             const unsigned char* signature, std::size_t signatureLength) const override
    {
        if (!m_publicKey)
            return VQSRV_RC_InvalidOperation;
        const openssl::KeyContext context = BeginSignature(m_publicKey, EVP_PKEY_verify_init, type);
        if (!context || EVP_PKEY_verify(context.get(), signature, signatureLength, digest, digestLength) != 1)
            return Fail(VQSRV_RC_IncorrectSignature, "crypto::VerifyMsgDigest");
        return VQSRV_RC_Success;
    }

private:
    struct RsaOperation {
        const char* name;
        decltype(EVP_PKEY_encrypt_init)* init;
        decltype(EVP_PKEY_encrypt)* run;
    };

    VQSRV_RC RunRsa(const RsaOperation& operation, const openssl::Key& key, wire::ByteSpan in, unsigned char* out,
                    std::size_t* outLength) const
    {
        if (!key)
            return VQSRV_RC_InvalidOperation;
        if (!IsRsa(m_publicKey.get()))
            return VQSRV_RC_NotSupported;

        // Some versions of OpenSSL write a whole block whatever room they are told of.
        const bool hasRoom = std::cmp_greater_equal(*outLength, EVP_PKEY_get_size(key.get()));
        const openssl::KeyContext context = Begin(key, operation.init);
        if (!hasRoom || !context || operation.run(context.get(), out, outLength, in.data(), in.size()) != 1)
            return Fail(VQSRV_RC_GeneralFailure, operation.name);
        return VQSRV_RC_Success;
    }

    VQSRV_RC ProcessCertificate()
    {
        constexpr const char* Operation = "crypto::ProcessCertificate";
        m_publicKey.reset(X509_get_pubkey(m_certificate.get()));
        if (!m_publicKey)
            return Fail(VQSRV_RC_InvalidDataFormat, Operation);
        m_algorithm = AlgorithmOf(m_publicKey.get());
        if (m_algorithm == UnknownPubKeyCipher)
            return Fail(VQSRV_RC_InvalidAlgorithm, Operation, "Unknown public key type");
        Classify();
        return VQSRV_RC_Success;
    }

    void Classify()
    {
        const auto subject = PrintName(X509_get_subject_name(m_certificate.get()));
        const auto issuer = PrintName(X509_get_issuer_name(m_certificate.get()));
        if (!subject || !issuer) {
            Fail(VQSRV_RC_GeneralFailure, "crypto::PublicKeyImpl",
                 subject ? "Can't get certificate Issuer" : "Can't get certificate Subject");
            return;
        }
        VQ_LOG(Detail, "crypto::PublicKeyImpl: Subject: %s\n", subject->c_str());
        VQ_LOG(Detail, "crypto::PublicKeyImpl: Issuer:  %s\n", issuer->c_str());

        m_selfSigned = subject == issuer;
        if (m_selfSigned)
            VQ_LOG(Detail, "crypto::PublicKeyImpl: Self-signed certificate\n");
        m_factoryDefault = issuer == REDOZUZO_DEFAULT_ISSUER;
        if (m_factoryDefault)
            VQ_LOG(Detail, "crypto::PublicKeyImpl: Default Zarn certificate\n");
    }

    openssl::Certificate m_certificate;
    bool m_selfSigned = false;
    bool m_factoryDefault = false;
    PubKeyCipherType m_algorithm = UnknownPubKeyCipher;
    openssl::Key m_publicKey;
    openssl::Key m_privateKey;
};

} // namespace

PublicKeyContext::PublicKeyContext() : m_impl(std::in_place_type<PublicKeyImpl>) {}

} // namespace vqsrv::crypto
