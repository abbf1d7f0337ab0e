#include "redfish/Tls.h"

#include "foundation/Trace.h"
#include "foundation/crypto/Trust.h"

#include <redozuzo/foundation/crypto/Crypto.hpp>
#include <redozuzo/foundation/crypto/PublicKeyContext.hpp>
#include <redozuzo/redfish/URL.hpp>

#include <openssl/x509v3.h>

#include <new>

namespace tls {
namespace {

constexpr const char* Ciphers = "HIGH:!aNULL:!kRSA:!PSK:!SRP:!MD5:!RC4";

// A server may hang up without a closing alert; HTTP knows by itself whether a response is complete.
constexpr std::uint64_t Options =
    SSL_OP_NO_SSLv3 | SSL_OP_NO_COMPRESSION | SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_CLEANSE_PLAINTEXT;

/// A connection to a numeric address has no server name, and so none to match.
bool CarriesServerName(X509* certificate, const SSL* connection)
{
    const char* const name = SSL_get_servername(connection, TLSEXT_NAMETYPE_host_name);
    if (name == nullptr || X509_check_host(certificate, name, 0, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr) == 1)
        return true;
    VQ_LOG(Error, "NetSocket::Connect: The server's certificate is not for %s\n", name);
    return false;
}

bool IsTrusted(X509_STORE_CTX* chain, const SSL* connection)
{
    if (!trust::HasCaFiles()) {
        VQ_LOG(Warning, "NetSocket::Connect: No CA file, the peer is unverified\n");
        return true;
    }
    X509* const certificate = X509_STORE_CTX_get0_cert(chain);
    return trust::VerifiesAgainstCaFiles(certificate, X509_STORE_CTX_get0_untrusted(chain), "NetSocket::Connect") &&
           CarriesServerName(certificate, connection);
}

/// Runs inside the handshake, so that a server that is refused does not even see the client's certificate.
int VerifyServer(X509_STORE_CTX* chain, void* /*argument*/) noexcept
{
    try {
        if (IsTrusted(chain,
                      static_cast<SSL*>(X509_STORE_CTX_get_ex_data(chain, SSL_get_ex_data_X509_STORE_CTX_idx()))))
            return 1;
        X509_STORE_CTX_set_error(chain, X509_V_ERR_CERT_REJECTED);
    } catch (const std::bad_alloc&) {
        X509_STORE_CTX_set_error(chain, X509_V_ERR_OUT_OF_MEM);
    }
    return 0;
}

} // namespace

Context NewClientContext()
{
    Context context(SSL_CTX_new(TLS_client_method()));
    if (!context || SSL_CTX_set_cipher_list(context.get(), Ciphers) != 1)
        return nullptr;
    SSL_CTX_set_options(context.get(), Options);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(context.get(), VerifyServer, nullptr);

    // One system call for a record, not one for its header and another for its contents.
    SSL_CTX_set_read_ahead(context.get(), 1);
    return context;
}

bool ExpectServer(SSL* connection, const char* host)
{
    return vqsrv::IsNumericIPAddress(host) || SSL_set_tlsext_host_name(connection, host) == 1;
}

void PresentCertificate(SSL* connection, const VQSRV_CREDENTIALS* credentials)
{
    if (credentials == nullptr || credentials->CredentialType != PELL_CredentialType_PublicKey ||
        credentials->pPublicKeyContext == nullptr)
        return;

    // The connection goes ahead without a certificate that cannot be used, and the server refuses the login.
    const vqsrv::crypto::PublicKeyContext& context = *credentials->pPublicKeyContext;
    if (SSL_use_certificate(connection, context->GetInternalCertificate()) != 1 ||
        SSL_use_PrivateKey(connection, context->GetInternalPrivateKey()) != 1)
        vqsrv::crypto::DebugPrintCryptoErrorMsg("NetSocket::Connect");
}

} // namespace tls
