// The cryptographic back end, OpenSSL 3. Every function here may be called from any thread.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/foundation/crypto/Algorithm.hpp>

#include <cstddef>
#include <string_view>

// OpenSSL's EVP_MD and X509_STORE_CTX.
struct evp_md_st;
struct x509_store_ctx_st;

namespace vqsrv::crypto {

/// Starts the back end, once; it stays up until the process ends. Gives Success or GeneralFailure.
REDOZUZO_API VQSRV_RC Initialize();

/// Fills the buffer from a cryptographically strong generator. Gives GeneralFailure when that fails, and before
/// Initialize, when the buffer stays untouched.
REDOZUZO_API VQSRV_RC GenerateRandomBytes(void* buffer, std::size_t count);

/// OpenSSL's digest behind a SHA code, plain or HMAC; null for any other code.
REDOZUZO_API const evp_md_st* GetMsgDigestType(Algorithm::DigestType type);

/// "openssl".
REDOZUZO_API const char* GetImplementationName();

/// Empties the calling thread's OpenSSL error queue into the debug log.
REDOZUZO_API void DebugPrintCryptoErrorMsg(const char* prefix);

/// Logs why a certificate verification failed.
REDOZUZO_API void DebugPrintX509StoreErrorMsg(const x509_store_ctx_st* context, const char* prefix);

struct REDOZUZO_API OpenSSLVersion {
    /// Whether the running OpenSSL is of version 3 or later.
    static bool IsNewOpenSSLVersion();

    /// The same for a version text such as "OpenSSL 3.0.2 15 Mar 2022"; false for one of another form.
    static bool IsNewOpenSSLVersion(std::string_view versionText);
};

} // namespace vqsrv::crypto
