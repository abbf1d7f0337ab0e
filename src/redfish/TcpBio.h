// The bottom of a socket's BIO chain. OpenSSL's own connect BIO does not suit a library in someone else's process:
// it raises SIGPIPE when the peer has gone, and its descriptor is inherited by executed programs.
#pragma once

#include "foundation/crypto/OpenSSL.h"

#include <cstdint>
#include <string>

namespace tcp {

/// A blocking BIO that BIO_do_connect connects to the first of the host's addresses that answers; null when OpenSSL
/// cannot make one. Each write goes out at once and whole. Failures are put on OpenSSL's error queue.
openssl::Bio NewConnectBio(std::string host, std::uint16_t port);

} // namespace tcp
