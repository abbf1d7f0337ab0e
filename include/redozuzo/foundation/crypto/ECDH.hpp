#pragma once

#include <redozuzo/foundation/crypto/Symmetric.hpp>

namespace vqsrv::crypto {

/// One elliptic-curve Diffie-Hellman agreement with a fresh key pair: `ecdh->SetCurve(...)`, GenerateKeyPair,
/// ExportOurPublicKey, ImportPeerPublicKey, ComputeSharedSecret, DeriveKey. A step out of order, or a second key
/// pair or peer, gives InvalidOperation and changes nothing. Used by one thread at a time; the secret is wiped with
/// the object.
class REDOZUZO_API ECDH {
public:
    class ImplBase {
    public:
        virtual ~ImplBase() = default;

        /// Any curve but ECDH_P384 gives GeneralFailure.
        virtual VQSRV_RC SetCurve(Algorithm::PubKeyCipherType curve) = 0;

        virtual VQSRV_RC GenerateKeyPair() = 0;

        /// NotSupported.
        virtual VQSRV_RC UseStaticKeyPair(const void* publicKey, const void* privateKey) = 0;

        /// A buffer size that is enough for ExportOurPublicKey.
        virtual std::size_t GetOurPublicKeySize() const = 0;

        /// Writes the uncompressed point. `*length` gives the room and receives the size; with too little room the
        /// result is BufferTooSmall and nothing is written.
        virtual VQSRV_RC ExportOurPublicKey(void* buffer, std::size_t* length) const = 0;

        /// NotSupported.
        virtual VQSRV_RC ExportOurPrivateKey(void* buffer, std::size_t* length) const = 0;

        /// Takes an encoded point. One that is malformed, off the curve or at infinity gives GeneralFailure.
        virtual VQSRV_RC ImportPeerPublicKey(const void* data, std::size_t length) = 0;

        virtual VQSRV_RC ComputeSharedSecret() = 0;

        /// The result of crypto::DeriveKey on the shared secret.
        virtual VQSRV_RC DeriveKey(Algorithm::KDFType kdf, SymmetricKey* key) const = 0;
    };

    ECDH();

    ImplBase* operator->() const { return m_impl.Get(); }

private:
    InPlace<ImplBase, 168> m_impl;
};

} // namespace vqsrv::crypto
