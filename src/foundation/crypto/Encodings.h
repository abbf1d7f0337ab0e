// Certificates, keys and names, from and to their encodings.
#pragma once

#include "foundation/Wire.h"
#include "foundation/crypto/OpenSSL.h"

#include <redozuzo/foundation/crypto/Algorithm.hpp>

#include <optional>
#include <string>

namespace vqsrv::crypto {

/// An OpenSSL memory buffer, for the length of a scope.
class BIO_MemBuffer {
public:
    /// An empty buffer to write to.
    BIO_MemBuffer();

    /// Reads from bytes that must outlive it.
    explicit BIO_MemBuffer(wire::ByteSpan data);

    /// Null when the buffer could not be made.
    BIO* Get() const { return m_bio.get(); }

    std::string_view Text() const;

private:
    openssl::Bio m_bio;
};

/// Resolves Encoding::Detect.
Encoding::Type CheckEncoding(wire::ByteSpan data, Encoding::Type encoding);

/// These give null for data that they cannot read, and leave the reason in OpenSSL's error queue.
openssl::Certificate ReadCertificate(wire::ByteSpan data, Encoding::Type encoding);
openssl::Key ReadPrivateKey(wire::ByteSpan data, const char* password, Encoding::Type encoding);

/// A name in its one-line form: "CN=Name, O=Organisation".
std::optional<std::string> PrintName(const X509_NAME* name);

} // namespace vqsrv::crypto
