#include <redozuzo/foundation/crypto/MsgDigest.hpp>

#include "foundation/Trace.h"
#include "foundation/crypto/BackEnd.h"
#include "foundation/crypto/OpenSSL.h"

#include <openssl/core_names.h>

#include <array>

namespace vqsrv::crypto {
namespace {

constexpr const char* LogPrefix = "crypto::MsgDigestImpl";
constexpr std::uint32_t FormMask = 0xFF00;
constexpr std::uint32_t HmacForm = 0x0100;

using MacContext = owned::Ptr<EVP_MAC_CTX, EVP_MAC_CTX_free>;

/// A context that has failed or finished is dropped, so that Finish never reports a digest of part of the data.
class MsgDigestImpl final : public MsgDigest::ImplBase {
public:
    MsgDigestImpl(Algorithm::DigestType type, const void* key, std::size_t keyLength)
    {
        const bool hasKey = key != nullptr && keyLength != 0;
        if (hasKey)
            type = Algorithm::DigestType{(type & ~FormMask) | HmacForm};

        const EVP_MD* const digest = GetMsgDigestType(type);
        if (digest == nullptr) {
            VQ_LOG(Error, "crypto::MsgDigestImpl: Invalid algorithm (0x%08X)\n", type);
            return;
        }
        m_size = static_cast<std::size_t>(EVP_MD_get_size(digest));
        if ((type & FormMask) != HmacForm)
            StartHash(digest);
        else if (hasKey)
            StartHmac(digest, key, keyLength);
        else
            StartHmac(digest, "", 0); // to OpenSSL, a null key means "keep the previous one"
    }

    std::size_t GetDigestSize() const override { return m_size; }

    void Update(const void* data, std::size_t length) override
    {
        if (m_hmac && EVP_MAC_update(m_hmac.get(), static_cast<const unsigned char*>(data), length) != 1)
            Abandon("EVP_MAC_update failed");
        if (m_hash && EVP_DigestUpdate(m_hash.get(), data, length) != 1)
            Abandon("EVP_DigestUpdate failed");
    }

    VQSRV_RC Finish(void* out, std::size_t outSize) override
    {
        if (outSize < m_size) {
            VQ_LOG(Error, "crypto::MsgDigestImpl::Finish: Buffer is too small (%zu < %zu)\n", outSize, m_size);
            return VQSRV_RC_BufferTooSmall;
        }
        auto* const bytes = static_cast<unsigned char*>(out);
        const MacContext hmac = std::move(m_hmac);
        const openssl::DigestContext hash = std::move(m_hash);
        if (hmac && EVP_MAC_final(hmac.get(), bytes, nullptr, m_size) == 1)
            return VQSRV_RC_Success;
        if (hash && EVP_DigestFinal_ex(hash.get(), bytes, nullptr) == 1)
            return VQSRV_RC_Success;
        return Fail(VQSRV_RC_GeneralFailure, LogPrefix);
    }

private:
    void StartHash(const EVP_MD* digest)
    {
        m_hash.reset(EVP_MD_CTX_new());
        if (!m_hash || EVP_DigestInit_ex(m_hash.get(), digest, nullptr) != 1)
            Abandon("EVP_DigestInit_ex failed");
    }

    void StartHmac(const EVP_MD* digest, const void* key, std::size_t keyLength)
    {
        const owned::Ptr<EVP_MAC, EVP_MAC_free> hmac(EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr));
        const std::array parameters{
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(EVP_MD_get0_name(digest)), 0),
            OSSL_PARAM_construct_end()};
        m_hmac.reset(hmac ? EVP_MAC_CTX_new(hmac.get()) : nullptr);
        if (!m_hmac ||
            EVP_MAC_init(m_hmac.get(), static_cast<const unsigned char*>(key), keyLength, parameters.data()) != 1)
            Abandon("EVP_MAC_init failed");
    }

    void Abandon(const char* what)
    {
        Fail(VQSRV_RC_GeneralFailure, LogPrefix, what);
        m_hash.reset();
        m_hmac.reset();
    }

    openssl::DigestContext m_hash;
    MacContext m_hmac;
    std::size_t m_size = 0;
};

} // namespace

MsgDigest::MsgDigest(Algorithm::DigestType type, const void* key, std::size_t keyLength)
    : m_impl(std::in_place_type<MsgDigestImpl>, type, key, keyLength)
{
}

VQSRV_RC _CreateMsgDigest(Algorithm::DigestType type, const void* data, std::size_t length, void* out,
                          std::size_t outSize, const void* key, std::size_t keyLength)
{
    if (!IsReady())
        return VQSRV_RC_GeneralFailure;
    const MsgDigest digest(type, key, keyLength);
    digest->Update(data, length);
    return digest->Finish(out, outSize);
}

} // namespace vqsrv::crypto
