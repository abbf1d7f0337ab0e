#include <redozuzo/foundation/crypto/KeyDerivation.hpp>

#include "foundation/Wire.h"

#include <redozuzo/Settings.h>
#include <redozuzo/foundation/crypto/CryptoBuffer.hpp>
#include <redozuzo/foundation/crypto/MsgDigest.hpp>

namespace vqsrv::crypto {
namespace {

constexpr std::size_t ChannelKeySize = 32;
constexpr std::size_t HmacSize = 64;

namespace InputBlock {
constexpr wire::U32 Iteration{0};
constexpr wire::Bytes<8> Label{4};
constexpr wire::Bytes<14> Context{13}; // behind a zero byte
constexpr wire::U32 OutputBits{27};
constexpr std::size_t Size = wire::End(OutputBits);
} // namespace InputBlock

void FillInputBlock(wire::Writer block)
{
    block.Set(InputBlock::Iteration, 1);
    block.Set(InputBlock::Label, wire::AsBytes(REDOZUZO_KDF_LABEL));
    block.Set(InputBlock::Context, wire::AsBytes(REDOZUZO_KDF_CONTEXT));
    block.Set(InputBlock::OutputBits, 8 * HmacSize);
}

} // namespace

VQSRV_RC DeriveKey(Algorithm::KDFType kdf, const void* secret, std::size_t secretLength, void* out,
                   std::size_t outLength)
{
    const auto key = wire::AsWritableBytes(out, outLength);
    std::fill(key.begin(), key.end(), std::uint8_t{0});
    switch (kdf) {
    case Algorithm::KDF_Copy:
        wire::Writer(key).Set(wire::Tail{0}, wire::AsBytes(secret, std::min(secretLength, outLength)));
        return VQSRV_RC_Success;
    case Algorithm::KDF_OXBY:
        return DeriveKey_OXBY(secret, secretLength, out, outLength);
    default:
        return VQSRV_RC_InvalidAlgorithm;
    }
}

VQSRV_RC DeriveKey(Algorithm::KDFType kdf, const void* secret, std::size_t secretLength, SymmetricKey* key)
{
    if (key == nullptr)
        return VQSRV_RC_InvalidParameter;
    CryptoBuffer<SymmetricKey::MaxSize> bytes;
    const VQSRV_RC result = DeriveKey(kdf, secret, secretLength, bytes.data(), (*key)->GetKeySize());
    if (result == VQSRV_RC_Success)
        (*key)->SetKeyBytes(bytes.data());
    return result;
}

VQSRV_RC DeriveKey_OXBY(const void* secret, std::size_t secretLength, void* out, std::size_t outLength)
{
    if (outLength != ChannelKeySize)
        return VQSRV_RC_InvalidSize;

    CryptoBuffer<HmacSize> hmacKey;
    VQSRV_RC result = _CreateMsgDigest(Algorithm::SHA_384, secret, secretLength, hmacKey.data(), hmacKey.size());
    if (result != VQSRV_RC_Success)
        return result;

    CryptoBuffer<InputBlock::Size> block;
    FillInputBlock(wire::Writer(block));
    CryptoBuffer<HmacSize> hmac;
    result = _CreateMsgDigest(Algorithm::HMAC_SHA_512, block.data(), block.size(), hmac.data(), hmac.size(),
                              hmacKey.data(), hmacKey.size());
    if (result == VQSRV_RC_Success)
        std::copy_n(hmac.begin(), ChannelKeySize, static_cast<unsigned char*>(out));
    return result;
}

} // namespace vqsrv::crypto
