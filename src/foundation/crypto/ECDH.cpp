#include <redozuzo/foundation/crypto/ECDH.hpp>

#include "foundation/crypto/BackEnd.h"
#include "foundation/crypto/OpenSSL.h"

#include <redozuzo/foundation/crypto/CryptoBuffer.hpp>
#include <redozuzo/foundation/crypto/KeyDerivation.hpp>

#include <openssl/core_names.h>

#include <algorithm>

namespace vqsrv::crypto {
namespace {

constexpr const char* LogPrefix = "crypto::ECDHImpl";
constexpr std::size_t MaxPointSize = 129;

/// The public key at an encoded point, or null unless that is a finite point of the curve.
openssl::Key DecodePoint(const char* curve, const void* point, std::size_t length)
{
    std::array parameters{OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>(curve), 0),
                          OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<void*>(point), length),
                          OSSL_PARAM_construct_end()};
    const openssl::KeyContext decoder(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* decoded = nullptr;
    if (!decoder || EVP_PKEY_fromdata_init(decoder.get()) != 1 ||
        EVP_PKEY_fromdata(decoder.get(), &decoded, EVP_PKEY_PUBLIC_KEY, parameters.data()) != 1)
        return nullptr;

    // The curve's order is prime, so the quick check is the whole check.
    openssl::Key key(decoded);
    const openssl::KeyContext checker(EVP_PKEY_CTX_new(key.get(), nullptr));
    return checker && EVP_PKEY_public_check_quick(checker.get()) == 1 ? std::move(key) : nullptr;
}

class ECDHImpl final : public ECDH::ImplBase {
public:
    VQSRV_RC SetCurve(Algorithm::PubKeyCipherType curve) override
    {
        if (curve != Algorithm::ECDH_P384)
            return VQSRV_RC_GeneralFailure;
        m_curve = SN_secp384r1;
        return VQSRV_RC_Success;
    }

    VQSRV_RC GenerateKeyPair() override
    {
        if (m_curve == nullptr || m_ours)
            return VQSRV_RC_InvalidOperation;
        m_ours.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", m_curve));
        return m_ours ? VQSRV_RC_Success : Fail(VQSRV_RC_GeneralFailure, LogPrefix);
    }

    VQSRV_RC UseStaticKeyPair(const void* /*publicKey*/, const void* /*privateKey*/) override
    {
        return VQSRV_RC_NotSupported;
    }

    std::size_t GetOurPublicKeySize() const override { return MaxPointSize; }

    VQSRV_RC ExportOurPublicKey(void* buffer, std::size_t* length) const override
    {
        if (!m_ours)
            return VQSRV_RC_InvalidOperation;
        std::array<unsigned char, MaxPointSize> point{};
        std::size_t size = 0;
        if (EVP_PKEY_get_octet_string_param(m_ours.get(), OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point.data(),
                                            point.size(), &size) != 1)
            return Fail(VQSRV_RC_GeneralFailure, LogPrefix);
        if (*length < size)
            return VQSRV_RC_BufferTooSmall;
        std::copy_n(point.begin(), size, static_cast<unsigned char*>(buffer));
        *length = size;
        return VQSRV_RC_Success;
    }

    VQSRV_RC ExportOurPrivateKey(void* /*buffer*/, std::size_t* /*length*/) const override
    {
        return VQSRV_RC_NotSupported;
    }

    VQSRV_RC ImportPeerPublicKey(const void* data, std::size_t length) override
    {
        if (m_curve == nullptr || m_peer)
            return VQSRV_RC_InvalidOperation;
        m_peer = DecodePoint(m_curve, data, length);
        return m_peer ? VQSRV_RC_Success : Fail(VQSRV_RC_GeneralFailure, LogPrefix);
    }

    VQSRV_RC ComputeSharedSecret() override
    {
        constexpr int AlreadyValidated = 0;
        if (!m_ours || !m_peer)
            return VQSRV_RC_InvalidOperation;

        m_secretLength = 0;
        std::size_t length = m_secret.size();
        const openssl::KeyContext context(EVP_PKEY_CTX_new(m_ours.get(), nullptr));
        if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
            EVP_PKEY_derive_set_peer_ex(context.get(), m_peer.get(), AlreadyValidated) != 1 ||
            EVP_PKEY_derive(context.get(), m_secret.data(), &length) != 1)
            return Fail(VQSRV_RC_GeneralFailure, LogPrefix);
        m_secretLength = length;
        return VQSRV_RC_Success;
    }

    VQSRV_RC DeriveKey(Algorithm::KDFType kdf, SymmetricKey* key) const override
    {
        if (m_secretLength == 0)
            return VQSRV_RC_InvalidOperation;
        return crypto::DeriveKey(kdf, m_secret.data(), m_secretLength, key);
    }

private:
    openssl::Key m_ours;
    openssl::Key m_peer;
    const char* m_curve = nullptr;
    CryptoBuffer<128> m_secret;
    std::size_t m_secretLength = 0;
};

} // namespace

ECDH::ECDH() : m_impl(std::in_place_type<ECDHImpl>) {}

} // namespace vqsrv::crypto
