// How the library speaks TLS, and whom it trusts.
#pragma once

#include "foundation/Owned.h"

#include <redozuzo/foundation/Credentials.h>

#include <openssl/ssl.h>

namespace tls {

using Context = owned::Ptr<SSL_CTX, SSL_CTX_free>;

/// Null when OpenSSL cannot make one.
Context NewClientContext();

/// Tells a new connection whom it will meet, so that its handshake fails with a server that is not to be trusted.
bool ExpectServer(SSL* connection, const char* host);

/// Has the connection present the certificate of public-key credentials. Other credentials, or null, present none.
void PresentCertificate(SSL* connection, const VQSRV_CREDENTIALS* credentials);

} // namespace tls
