#include "foundation/crypto/Trust.h"

#include "foundation/crypto/OpenSSL.h"
#include "platform/Host.h"

#include <redozuzo/foundation/crypto/Crypto.hpp>

#include <algorithm>
#include <array>
#include <cerrno>

#include <sys/stat.h>

namespace trust {
namespace {

using Store = owned::Ptr<X509_STORE, X509_STORE_free>;

constexpr std::array CaFiles{"/etc/zarn-ca.pem", "/etc/bmc-ca.pem"};

/// In doubt it does: a dangling link or a failed look must not switch verification off.
bool Exists(const char* caFile)
{
    struct stat status {};
    return ::lstat(host::FixedPath(caFile).c_str(), &status) == 0 || errno != ENOENT;
}

Store LoadCaFiles()
{
    Store store(X509_STORE_new());
    for (const char* caFile : CaFiles) {
        if (store && Exists(caFile))
            X509_STORE_load_file(store.get(), host::FixedPath(caFile).c_str());
    }
    return store;
}

bool Verifies(const Store& store, X509* certificate, STACK_OF(X509) * intermediates, const char* logPrefix)
{
    const owned::Ptr<X509_STORE_CTX, X509_STORE_CTX_free> context(X509_STORE_CTX_new());
    const bool started =
        store && context && X509_STORE_CTX_init(context.get(), store.get(), certificate, intermediates) == 1;
    const bool verified = started && X509_verify_cert(context.get()) == 1;
    if (started && !verified)
        vqsrv::crypto::DebugPrintX509StoreErrorMsg(context.get(), logPrefix);
    vqsrv::crypto::DebugPrintCryptoErrorMsg(logPrefix); // also tells of a file that could not be read
    return verified;
}

} // namespace

bool HasCaFiles()
{
    return std::any_of(CaFiles.begin(), CaFiles.end(), Exists);
}

bool VerifiesAgainstCaFiles(X509* certificate, STACK_OF(X509) * intermediates, const char* logPrefix)
{
    const Store store = LoadCaFiles();
    if (store)
        X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
    return Verifies(store, certificate, intermediates, logPrefix);
}

bool VerifiesAgainstAnyRoot(X509* certificate, const char* logPrefix)
{
    const Store store = LoadCaFiles();
    if (store)
        X509_STORE_set_default_paths(store.get());
    return Verifies(store, certificate, nullptr, logPrefix);
}

} // namespace trust
