#pragma once

#include <redozuzo/foundation/crypto/Crypto.hpp>
#include <redozuzo/foundation/crypto/InPlace.hpp>

// OpenSSL's X509 and EVP_PKEY.
struct x509_st;
struct evp_pkey_st;

namespace vqsrv::crypto {

/// One X.509 certificate, its public key and, optionally, its private key: `context->ImportCertificate(...)`.
///
/// Nothing can be removed or replaced: an import into an occupied place gives InvalidOperation, as does an operation
/// whose key is missing. Data that cannot be read gives InvalidDataFormat. While one thread imports, no other may use
/// the context.
class REDOZUZO_API PublicKeyContext {
public:
    class ImplBase {
    public:
        virtual ~ImplBase() = default;

        /// A key other than RSA of 1024, 2048 or 4096 bits or EC on P-384 gives InvalidAlgorithm, and stays.
        virtual VQSRV_RC ImportCertificate(const void* data, std::size_t length, Encoding::Type encoding) = 0;

        /// This platform has no certificate store and no picker: false and NotSupported.
        virtual bool HasImportCertificateByName() const = 0;
        virtual VQSRV_RC ImportCertificateByName(const char* name) = 0;
        virtual bool HasImportCertificateUI() const = 0;
        virtual VQSRV_RC ImportCertificateUI() = 0;

        /// Takes certificate and private key from a PKCS #12 bundle in DER. The password may be null.
        virtual VQSRV_RC ImportPFX(const void* data, std::size_t length, const char* password,
                                   Encoding::Type encoding) = 0;

        /// Adds the certificate's private key: PKCS #8 in DER, or PEM. The password may be null, and is never asked
        /// for. A key that does not match the certificate gives InvalidDataFormat, and stays.
        virtual VQSRV_RC ImportPrivateKey(const void* data, std::size_t length, const char* password,
                                          Encoding::Type encoding) = 0;

        virtual bool HasCertificate() const = 0;
        virtual bool HasPublicKey() const = 0;
        virtual bool HasPrivateKey() const = 0;

        virtual Algorithm::PubKeyCipherType GetPubKeyAlgorithm() const = 0;

        /// How the issuer signed the certificate; what is not known is 0, and either pointer may be null.
        /// GeneralFailure without a certificate.
        virtual VQSRV_RC GetSignatureAlgorithm(Algorithm::PubKeyCipherType* scheme,
                                               Algorithm::DigestType* digest) const = 0;

        /// `*length` gives the room and receives the size. InvalidDataFormat for an encoding other than DER,
        /// GeneralFailure without a certificate, InvalidSize with too little room.
        virtual VQSRV_RC ExportCertificate(void* buffer, std::size_t* length, Encoding::Type encoding) const = 0;

        /// Lend the OpenSSL objects, or give null.
        virtual x509_st* GetInternalCertificate() const = 0;
        virtual evp_pkey_st* GetInternalPrivateKey() const = 0;

        /// Whether subject and issuer are the same name, and whether the issuer is REDOZUZO_DEFAULT_ISSUER.
        virtual bool IsSelfSignedCertificate() const = 0;
        virtual bool IsDefaultCertificate() const = 0;

        /// Verifies the certificate against /etc/zarn-ca.pem, /etc/bmc-ca.pem and the system's default trust.
        /// Fails with DefaultCertificate, SelfSignedCertificate or InvalidCertificateChain.
        virtual VQSRV_RC ValidateCertificate() const = 0;

        /// RSA with PKCS #1 v1.5 padding; NotSupported for an EC key. `*outLength` gives the room, at least
        /// GetSignatureSize(), and receives the size.
        virtual VQSRV_RC Encrypt(const unsigned char* in, std::size_t inLength, unsigned char* out,
                                 std::size_t* outLength) const = 0;
        virtual VQSRV_RC Decrypt(const unsigned char* in, std::size_t inLength, unsigned char* out,
                                 std::size_t* outLength) const = 0;

        /// The size of the longest signature; 0 without a public key.
        virtual std::size_t GetSignatureSize() const = 0;

        /// PKCS #1 v1.5 or ECDSA over a digest. `*signatureLength` gives the room and receives the size.
        virtual VQSRV_RC SignMsgDigest(Algorithm::DigestType type, const unsigned char* digest,
                                       std::size_t digestLength, unsigned char* signature,
                                       std::size_t* signatureLength) const = 0;

        /// IncorrectSignature for whatever does not verify.
        virtual VQSRV_RC VerifyMsgDigest(Algorithm::DigestType type, const unsigned char* digest,
                                         std::size_t digestLength, const unsigned char* signature,
                                         std::size_t signatureLength) const = 0;
    };

    PublicKeyContext();

    ImplBase* operator->() const { return m_impl.Get(); }

private:
    InPlace<ImplBase, 48> m_impl;
};

} // namespace vqsrv::crypto
