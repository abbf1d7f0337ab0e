#include <redozuzo/foundation/crypto/CryptoBuffer.hpp>
#include <redozuzo/foundation/crypto/Symmetric.hpp>

#include <algorithm>

namespace vqsrv::crypto {
namespace {

constexpr std::size_t KeySizeOf(Algorithm::SymmetricCipherType type)
{
    return (type >> 16) / 8;
}

class SymmetricKeyImpl final : public SymmetricKey::ImplBase {
public:
    VQSRV_RC SetAlgorithm(Algorithm::SymmetricCipherType type) override
    {
        if (KeySizeOf(type) > m_bytes.size())
            return VQSRV_RC_NotSupported;
        m_algorithm = type;
        return VQSRV_RC_Success;
    }

    Algorithm::SymmetricCipherType GetAlgorithm() const override { return m_algorithm; }
    std::size_t GetKeySize() const override { return KeySizeOf(m_algorithm); }

    VQSRV_RC GenerateRandomKey() override
    {
        return GetKeySize() != 0 ? GenerateRandomBytes(m_bytes.data(), GetKeySize()) : VQSRV_RC_InvalidOperation;
    }

    void SetKeyBytes(const unsigned char* bytes) override { std::copy_n(bytes, GetKeySize(), m_bytes.begin()); }

    VQSRV_RC ExportKey(void* buffer) const override
    {
        std::copy_n(m_bytes.begin(), GetKeySize(), static_cast<unsigned char*>(buffer));
        return VQSRV_RC_Success;
    }

    const void* GetKeyObject() const override { return m_bytes.data(); }
    VQSRV_RC SetKeyObject(void* /*object*/) override { return VQSRV_RC_NotSupported; }

private:
    Algorithm::SymmetricCipherType m_algorithm = Algorithm::UnknownSymmetricCipher;
    CryptoBuffer<SymmetricKey::MaxSize> m_bytes;
};

} // namespace

SymmetricKey::SymmetricKey(Algorithm::SymmetricCipherType type, const unsigned char* keyBytes)
    : m_impl(std::in_place_type<SymmetricKeyImpl>)
{
    if ((*this)->SetAlgorithm(type) == VQSRV_RC_Success && keyBytes != nullptr)
        (*this)->SetKeyBytes(keyBytes);
}

} // namespace vqsrv::crypto
