#include "foundation/crypto/Encodings.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <climits>

namespace vqsrv::crypto {
namespace {

/// Given to every reader: without a callback, OpenSSL would ask for a missing password on the caller's terminal.
int SupplyPassword(char* buffer, int room, int /*writing*/, void* password)
{
    const std::string_view text = text::OrEmpty(static_cast<const char*>(password));
    if (password == nullptr || std::ssize(text) > room)
        return -1;
    return static_cast<int>(text.copy(buffer, text.size()));
}

openssl::Key ReadPlainPkcs8(wire::ByteSpan der)
{
    const unsigned char* next = der.data();
    ERR_set_mark();
    const owned::Ptr<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free> info(
        d2i_PKCS8_PRIV_KEY_INFO(nullptr, &next, std::ssize(der)));
    ERR_pop_to_mark(); // the key may be an encrypted one
    return openssl::Key(info ? EVP_PKCS82PKEY(info.get()) : nullptr);
}

} // namespace

BIO_MemBuffer::BIO_MemBuffer() : m_bio(BIO_new(BIO_s_mem())) {}

BIO_MemBuffer::BIO_MemBuffer(wire::ByteSpan data)
    : m_bio(data.size() <= INT_MAX ? BIO_new_mem_buf(data.data(), static_cast<int>(data.size())) : nullptr)
{
}

std::string_view BIO_MemBuffer::Text() const
{
    char* text = nullptr;
    const long size = BIO_get_mem_data(Get(), &text);
    return {text, static_cast<std::size_t>(std::max(size, 0L))};
}

Encoding::Type CheckEncoding(wire::ByteSpan data, Encoding::Type encoding)
{
    if (encoding != Encoding::Detect)
        return encoding;
    return wire::AsText(data).starts_with("-----BEGIN") ? Encoding::PEM : Encoding::DER;
}

openssl::Certificate ReadCertificate(wire::ByteSpan data, Encoding::Type encoding)
{
    const BIO_MemBuffer source(data);
    if (source.Get() == nullptr)
        return nullptr;
    if (CheckEncoding(data, encoding) == Encoding::PEM)
        return openssl::Certificate(PEM_read_bio_X509(source.Get(), nullptr, SupplyPassword, nullptr));

    const unsigned char* next = data.data();
    return openssl::Certificate(d2i_X509(nullptr, &next, std::ssize(data)));
}

openssl::Key ReadPrivateKey(wire::ByteSpan data, const char* password, Encoding::Type encoding)
{
    const BIO_MemBuffer source(data);
    void* const callbackData = const_cast<char*>(password);
    if (source.Get() == nullptr)
        return nullptr;
    if (CheckEncoding(data, encoding) == Encoding::PEM)
        return openssl::Key(PEM_read_bio_PrivateKey(source.Get(), nullptr, SupplyPassword, callbackData));
    if (openssl::Key plain = ReadPlainPkcs8(data))
        return plain;
    return openssl::Key(d2i_PKCS8PrivateKey_bio(source.Get(), nullptr, SupplyPassword, callbackData));
}

std::optional<std::string> PrintName(const X509_NAME* name)
{
    constexpr unsigned long OneLine = ASN1_STRFLGS_RFC2253 | ASN1_STRFLGS_ESC_QUOTE | XN_FLAG_SEP_CPLUS_SPC;
    const BIO_MemBuffer printed;
    if (printed.Get() == nullptr || X509_NAME_print_ex(printed.Get(), name, 0, OneLine) < 0)
        return std::nullopt;
    return std::string(printed.Text());
}

} // namespace vqsrv::crypto
