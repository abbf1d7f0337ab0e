#include "foundation/Wire.h"
#include "foundation/crypto/BackEnd.h"
#include "foundation/crypto/OpenSSL.h"

#include <redozuzo/foundation/crypto/CryptoBuffer.hpp>
#include <redozuzo/foundation/crypto/Symmetric.hpp>

#include <climits>

namespace vqsrv::crypto {
namespace {

constexpr const char* LogPrefix = "crypto::SymmetricCipherImpl";
constexpr std::size_t BlockSize = 16;
constexpr std::uint32_t GcmModeByte = 2;

/// OpenSSL counts bytes in an int, padding included.
constexpr std::size_t MaxLength = INT_MAX - BlockSize;

enum Mode { Cbc, Gcm };

/// The values are OpenSSL's.
enum Direction { Decrypting = 0, Encrypting = 1 };

/// One message on its way through the cipher.
struct Job {
    Mode mode;
    Direction direction;
    wire::ByteSpan in;
    unsigned char* out;
    std::size_t* outLength;
    wire::ByteSpan iv;
    std::span<unsigned char> tag{};

    std::size_t RoomNeeded() const
    {
        return mode == Cbc && direction == Encrypting ? (in.size() / BlockSize + 1) * BlockSize : in.size();
    }
};

VQSRV_RC Failed(const char* what)
{
    return Fail(VQSRV_RC_GeneralFailure, LogPrefix, what);
}

class SymmetricCipherImpl final : public SymmetricCipher::ImplBase {
public:
    void SetKey(SymmetricKey* key) override
    {
        m_key = key;
        m_mode = key != nullptr && ((*key)->GetAlgorithm() >> 8 & 0xFF) == GcmModeByte ? Gcm : Cbc;
        m_loadedIvLength = 0;
        m_context.reset(EVP_CIPHER_CTX_new());
    }

    VQSRV_RC Encrypt(const unsigned char* in, std::size_t inLength, unsigned char* out, std::size_t* outLength,
                     const unsigned char* iv, std::size_t ivLength) override
    {
        return Run({Cbc, Encrypting, {in, inLength}, out, outLength, {iv, ivLength}});
    }

    VQSRV_RC EncryptAndCreateTag(const unsigned char* in, std::size_t inLength, unsigned char* out,
                                 std::size_t* outLength, const unsigned char* iv, std::size_t ivLength,
                                 unsigned char* tag, std::size_t tagLength, const unsigned char* /*aad*/,
                                 std::size_t /*aadLength*/) override
    {
        return Run({Gcm, Encrypting, {in, inLength}, out, outLength, {iv, ivLength}, {tag, tagLength}});
    }

    VQSRV_RC Decrypt(const unsigned char* in, std::size_t inLength, unsigned char* out, std::size_t* outLength,
                     const unsigned char* iv, std::size_t ivLength) override
    {
        return Run({Cbc, Decrypting, {in, inLength}, out, outLength, {iv, ivLength}});
    }

    VQSRV_RC DecryptAndVerifyTag(const unsigned char* in, std::size_t inLength, unsigned char* out,
                                 std::size_t* outLength, const unsigned char* iv, std::size_t ivLength,
                                 const unsigned char* tag, std::size_t tagLength, const unsigned char* /*aad*/,
                                 std::size_t /*aadLength*/) override
    {
        const std::span expected(const_cast<unsigned char*>(tag), tagLength); // only read
        return Run({Gcm, Decrypting, {in, inLength}, out, outLength, {iv, ivLength}, expected});
    }

private:
    VQSRV_RC Run(const Job& job)
    {
        if (m_key == nullptr || (*m_key)->GetKeySize() == 0)
            return VQSRV_RC_InvalidOperation;
        if (job.mode != m_mode)
            return VQSRV_RC_NotSupported;
        if (std::max({job.in.size(), job.iv.size(), job.tag.size()}) > MaxLength)
            return Failed("Message is too long");
        if (std::exchange(*job.outLength, 0) < job.RoomNeeded())
            return VQSRV_RC_BufferTooSmall;

        const VQSRV_RC result = Start(job);
        return result == VQSRV_RC_Success ? Process(job) : result;
    }

    /// Setting the cipher up costs as much as a packet of some kilobytes, so under GCM, where both directions share
    /// one key schedule, only the IV is changed while the key stays the same.
    VQSRV_RC Start(const Job& job)
    {
        const auto* key = static_cast<const unsigned char*>((*m_key)->GetKeyObject());
        if (job.iv.empty() || job.iv.data() == nullptr || (m_mode == Cbc && job.iv.size() != BlockSize))
            return Failed("Invalid IV");

        const bool loaded = m_mode == Gcm && m_loadedIvLength == job.iv.size() &&
                            std::equal(m_loadedKey.begin(), m_loadedKey.end(), key);
        m_loadedIvLength = 0;
        if (!loaded && !SelectCipher(job))
            return Failed("EVP_CipherInit_ex[1] failed");
        if (EVP_CipherInit_ex(m_context.get(), nullptr, nullptr, loaded ? nullptr : key, job.iv.data(),
                              job.direction) != 1)
            return Failed("EVP_CipherInit_ex[2] failed");

        std::copy_n(key, m_loadedKey.size(), m_loadedKey.begin());
        m_loadedIvLength = job.iv.size();
        return VQSRV_RC_Success;
    }

    bool SelectCipher(const Job& job)
    {
        const EVP_CIPHER* const cipher = m_mode == Gcm ? EVP_aes_256_gcm() : EVP_aes_256_cbc();
        return m_context && EVP_CipherInit_ex(m_context.get(), cipher, nullptr, nullptr, nullptr, job.direction) == 1 &&
               (m_mode == Cbc || Control(EVP_CTRL_GCM_SET_IVLEN, job.iv.size(), nullptr));
    }

    VQSRV_RC Process(const Job& job)
    {
        int produced = 0;
        if (EVP_CipherUpdate(m_context.get(), job.out, &produced, job.in.data(), static_cast<int>(job.in.size())) != 1)
            return Failed("EVP_CipherUpdate failed");
        *job.outLength = static_cast<std::size_t>(produced);

        const bool verifies = m_mode == Gcm && job.direction == Decrypting;
        if (verifies && !Control(EVP_CTRL_GCM_SET_TAG, job.tag.size(), job.tag.data()))
            return Failed("EVP_CTRL_GCM_SET_TAG failed");
        if (EVP_CipherFinal_ex(m_context.get(), job.out + *job.outLength, &produced) != 1)
            return Fail(verifies ? VQSRV_RC_IncorrectGCMTag : VQSRV_RC_GeneralFailure, LogPrefix,
                        "EVP_CipherFinal_ex failed");
        *job.outLength += static_cast<std::size_t>(produced);

        if (m_mode == Gcm && job.direction == Encrypting &&
            !Control(EVP_CTRL_GCM_GET_TAG, job.tag.size(), job.tag.data()))
            return Failed("EVP_CTRL_GCM_GET_TAG failed");
        return VQSRV_RC_Success;
    }

    bool Control(int command, std::size_t length, void* data)
    {
        return EVP_CIPHER_CTX_ctrl(m_context.get(), command, static_cast<int>(length), data) == 1;
    }

    SymmetricKey* m_key = nullptr;
    Mode m_mode = Cbc;
    openssl::CipherContext m_context;

    // What the context is set up for; an IV length of 0 stands for nothing.
    CryptoBuffer<SymmetricKey::MaxSize> m_loadedKey;
    std::size_t m_loadedIvLength = 0;
};

} // namespace

SymmetricCipher::SymmetricCipher(SymmetricKey* key) : m_impl(std::in_place_type<SymmetricCipherImpl>)
{
    if (key != nullptr)
        (*this)->SetKey(key);
}

} // namespace vqsrv::crypto
