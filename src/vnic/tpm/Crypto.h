// Cryptography under the TPM's algorithm names that runs on the host, and so needs no TPM. Both functions are safe
// from any thread and throw a standard exception on any failure.
#pragma once

#include "foundation/Wire.h"
#include "vnic/tpm/Types.h"

namespace TpmCpp::Crypto {

/// The algorithm is TPM_ALG_SHA256.
secret::Bytes Hash(TPM_ALG algorithm, wire::ByteSpan data);

/// CFB with 128-bit feedback, which keeps the data's length. The algorithm is TPM_ALG_AES, with a key of 32 bytes
/// and an IV of 16.
secret::Bytes CFBXcrypt(bool encrypt, TPM_ALG algorithm, wire::ByteSpan key, wire::ByteSpan iv, wire::ByteSpan data);

} // namespace TpmCpp::Crypto
