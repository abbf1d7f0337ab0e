// The codes by which callers name algorithms and encodings to the cryptographic classes.
#pragma once

#include <cstdint>

namespace vqsrv::crypto {

namespace Algorithm {

/// (output bits << 16) | (0x100 for the HMAC form) | 2.
enum DigestType : std::uint32_t {
    UnknownDigest = 0,
    MD5 = 0x00800001, ///< only ever reported for a certificate's signature; it cannot be computed
    SHA_1 = 0x00A00002,
    SHA_256 = 0x01000002,
    SHA_384 = 0x01800002,
    SHA_512 = 0x02000002,
    HMAC_SHA_1 = 0x00A00102,
    HMAC_SHA_256 = 0x01000102,
    HMAC_SHA_384 = 0x01800102,
    HMAC_SHA_512 = 0x02000102,
};

/// Keys, as (key bits << 16) | kind, and signature schemes.
enum PubKeyCipherType : std::uint32_t {
    UnknownPubKeyCipher = 0,
    RSA_1024 = 0x04000004,
    RSA_2048 = 0x08000004,
    RSA_4096 = 0x10000004,
    EC_P384 = 0x01808005,   ///< a certificate's key
    ECDH_P384 = 0x01808006, ///< key agreement

    RSA_PKCS1 = 4,
    ECDSA = 7,
    RSA_PSS = 260,
};

/// (key bits << 16) | (mode << 8) | 3. The cipher is always AES-256; mode 2 is GCM and every other mode CBC.
enum SymmetricCipherType : std::uint32_t {
    UnknownSymmetricCipher = 0,
    AES_256_CBC = 0x01000103,
    AES_256_GCM = 0x01000203,
};

enum KDFType : std::uint32_t {
    KDF_Copy = 0x108, ///< the secret itself, cut or filled with zeros to the key's size
    KDF_OXBY = 0x208, ///< the channel's key derivation
};

} // namespace Algorithm

namespace Encoding {

enum Type : std::uint32_t {
    Detect = 0, ///< PEM when the data begins with "-----BEGIN", else DER
    DER = 1,
    PEM = 2,
};

} // namespace Encoding

} // namespace vqsrv::crypto
