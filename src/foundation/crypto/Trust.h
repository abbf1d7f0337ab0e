// Whom the processor's certificate must lead to, on the channel and over TLS. The CA files, /etc/zarn-ca.pem and
// /etc/bmc-ca.pem, are read anew by every call. Safe from any thread.
#pragma once

#include <openssl/x509.h>

namespace trust {

/// Whether the administrator has said whom to trust: a CA file exists, readable or not. Without one, a processor
/// with its factory certificate must stay reachable, so no certificate is refused.
bool HasCaFiles();

/// Whether the certificate verifies against the CA files alone. Each certificate in them is an anchor, so the
/// processor's own can be pinned; a file that cannot be read adds none. `intermediates` are those that the peer sent.
/// A failure, as for a null certificate, is logged under `logPrefix`.
bool VerifiesAgainstCaFiles(X509* certificate, STACK_OF(X509) * intermediates, const char* logPrefix);

/// Whether the certificate leads, without intermediates, to a root in the CA files or in the system's default trust.
bool VerifiesAgainstAnyRoot(X509* certificate, const char* logPrefix);

} // namespace trust
