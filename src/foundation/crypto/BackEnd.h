// What the cryptographic classes share behind the public interface.
#pragma once

#include <redozuzo/foundation/crypto/Crypto.hpp>

namespace vqsrv::crypto {

/// Whether Initialize has succeeded.
bool IsReady();

/// Logs "<operation>: <what>" and OpenSSL's error queue, and gives `result` back.
VQSRV_RC Fail(VQSRV_RC result, const char* operation, const char* what);

/// Logs OpenSSL's error queue alone, and gives `result` back.
VQSRV_RC Fail(VQSRV_RC result, const char* operation);

} // namespace vqsrv::crypto
