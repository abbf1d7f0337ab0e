// Owning types for OpenSSL's objects.
#pragma once

#include "foundation/Owned.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace openssl {

/// A BIO with the chain behind it.
using Bio = owned::Ptr<BIO, BIO_free_all>;

using Certificate = owned::Ptr<X509, X509_free>;
using Key = owned::Ptr<EVP_PKEY, EVP_PKEY_free>;
using KeyContext = owned::Ptr<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using CipherContext = owned::Ptr<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
using DigestContext = owned::Ptr<EVP_MD_CTX, EVP_MD_CTX_free>;

} // namespace openssl
