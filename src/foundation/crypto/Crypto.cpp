#include "foundation/Trace.h"
#include "foundation/crypto/BackEnd.h"

#include <redozuzo/foundation/InitOnce.h>

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace vqsrv::crypto {
namespace {

struct CryptoData {
    std::atomic<bool> ready{false};
    std::recursive_mutex randomLock;
};

CryptoData _CryptoData;

/// OpenSSL starts itself on first use.
void _Initialize_BackEnd()
{
    VQ_LOG(Info, "crypto::Initialize: Using %s version\n", OpenSSL_version(OPENSSL_VERSION));
}

void _Initialize()
{
    _Initialize_BackEnd();
    _CryptoData.ready = true;
    VQ_LOG(Info, "crypto::Initialize: Cryptography module ready\n");
}

} // namespace

VQSRV_RC Initialize()
{
    static pthread_once_t s_once = PTHREAD_ONCE_INIT;
    OneTimeInit(&s_once, _Initialize);
    if (IsReady())
        return VQSRV_RC_Success;
    VQ_LOG(Error, "crypto::Initialize: Cryptography module initialization failed\n");
    return VQSRV_RC_GeneralFailure;
}

bool IsReady()
{
    return _CryptoData.ready;
}

VQSRV_RC GenerateRandomBytes(void* buffer, std::size_t count)
{
    if (!IsReady())
        return VQSRV_RC_GeneralFailure;
    const std::lock_guard lock(_CryptoData.randomLock);
    if (RAND_bytes_ex(nullptr, static_cast<unsigned char*>(buffer), count, 0) != 1)
        return Fail(VQSRV_RC_GeneralFailure, "crypto::GenerateRandomBytes");
    return VQSRV_RC_Success;
}

const EVP_MD* GetMsgDigestType(Algorithm::DigestType type)
{
    switch (type) {
    case Algorithm::SHA_1:
    case Algorithm::HMAC_SHA_1:
        return EVP_sha1();
    case Algorithm::SHA_256:
    case Algorithm::HMAC_SHA_256:
        return EVP_sha256();
    case Algorithm::SHA_384:
    case Algorithm::HMAC_SHA_384:
        return EVP_sha384();
    case Algorithm::SHA_512:
    case Algorithm::HMAC_SHA_512:
        return EVP_sha512();
    default:
        return nullptr;
    }
}

const char* GetImplementationName()
{
    return "openssl";
}

void DebugPrintCryptoErrorMsg(const char* prefix)
{
    while (const unsigned long error = ERR_get_error()) {
        std::array<char, 512> text{};
        ERR_error_string_n(error, text.data(), text.size());
        VQ_LOG(Error, "%s: %s\n", prefix, text.data());
    }
}

void DebugPrintX509StoreErrorMsg(const X509_STORE_CTX* context, const char* prefix)
{
    VQ_LOG(Error, "%s: %s (depth %d)\n", prefix, X509_verify_cert_error_string(X509_STORE_CTX_get_error(context)),
           X509_STORE_CTX_get_error_depth(context));
}

VQSRV_RC Fail(VQSRV_RC result, const char* operation, const char* what)
{
    VQ_LOG(Error, "%s: %s\n", operation, what);
    return Fail(result, operation);
}

VQSRV_RC Fail(VQSRV_RC result, const char* operation)
{
    DebugPrintCryptoErrorMsg(operation);
    return result;
}

bool OpenSSLVersion::IsNewOpenSSLVersion()
{
    return IsNewOpenSSLVersion(OpenSSL_version(OPENSSL_VERSION));
}

bool OpenSSLVersion::IsNewOpenSSLVersion(std::string_view versionText)
{
    const std::size_t start = versionText.find(' ') + 1;
    const std::size_t end = versionText.find(' ', start);
    if (end == std::string_view::npos)
        return false;

    const std::string number(versionText.substr(start, end - start));
    int major = 0;
    int minor = 0;
    int patch = 0;
    return std::sscanf(number.c_str(), "%9d.%9d.%9d", &major, &minor, &patch) == 3 && major > 2;
}

} // namespace vqsrv::crypto
