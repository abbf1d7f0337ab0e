#include "vnic/tpm/Crypto.h"

#include "foundation/crypto/OpenSSL.h"

#include <stdexcept>
#include <utility>

namespace TpmCpp::Crypto {
namespace {

void Require(bool condition, const char* otherwise)
{
    if (!condition)
        throw std::runtime_error(otherwise);
}

} // namespace

secret::Bytes Hash(TPM_ALG algorithm, wire::ByteSpan data)
{
    Require(algorithm == TPM_ALG_SHA256, "Hash: unsupported algorithm");

    secret::Bytes digest(TPM2_SHA256_DIGEST_SIZE);
    Require(EVP_Digest(data.data(), data.size(), digest.data(), nullptr, EVP_sha256(), nullptr) == 1,
            "Hash: the digest failed");
    return digest;
}

secret::Bytes CFBXcrypt(bool encrypt, TPM_ALG algorithm, wire::ByteSpan key, wire::ByteSpan iv, wire::ByteSpan data)
{
    const EVP_CIPHER* const cipher = EVP_aes_256_cfb128();
    Require(algorithm == TPM_ALG_AES, "CFBXcrypt: unsupported algorithm");
    Require(std::cmp_equal(key.size(), EVP_CIPHER_get_key_length(cipher)), "CFBXcrypt: wrong key length");
    Require(std::cmp_equal(iv.size(), EVP_CIPHER_get_iv_length(cipher)), "CFBXcrypt: wrong IV length");
    Require(std::in_range<int>(data.size()), "CFBXcrypt: too much data");

    const openssl::CipherContext context(EVP_CIPHER_CTX_new());
    secret::Bytes output(data.size());
    int length = 0;
    Require(context && EVP_CipherInit_ex2(context.get(), cipher, key.data(), iv.data(), encrypt, nullptr) == 1 &&
                EVP_CipherUpdate(context.get(), output.data(), &length, data.data(), static_cast<int>(data.size())) ==
                    1,
            "CFBXcrypt: the cipher failed");
    return output;
}

} // namespace TpmCpp::Crypto
