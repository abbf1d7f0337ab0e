// From a shared secret to a key. Every function here may be called from any thread.
#pragma once

#include <redozuzo/foundation/crypto/Symmetric.hpp>

namespace vqsrv::crypto {

/// Fills `out`; after a failure it holds zeros. An unknown derivation gives InvalidAlgorithm.
REDOZUZO_API VQSRV_RC DeriveKey(Algorithm::KDFType kdf, const void* secret, std::size_t secretLength, void* out,
                                std::size_t outLength);

/// The same into a key, which a failure leaves as it was. A null key gives InvalidParameter.
REDOZUZO_API VQSRV_RC DeriveKey(Algorithm::KDFType kdf, const void* secret, std::size_t secretLength,
                                SymmetricKey* key);

/// The channel's derivation: one round of NIST SP 800-108 in counter mode with HMAC-SHA-512, keyed with SHA-384 of
/// the secret, over REDOZUZO_KDF_LABEL and REDOZUZO_KDF_CONTEXT. Gives InvalidSize unless `outLength` is 32, and
/// GeneralFailure before Initialize.
REDOZUZO_API VQSRV_RC DeriveKey_OXBY(const void* secret, std::size_t secretLength, void* out, std::size_t outLength);

} // namespace vqsrv::crypto
