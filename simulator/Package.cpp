/*
 * Builds firmware packages and the SHA-256 fingerprints that vouch for them. Component() lays out
 * header, targets, instructions and payload; Signature() hashes those bytes into a text block, and
 * Signed() puts that block in front. The flash engine hashes from the header on and looks for the
 * same text ahead of it.
 */
#include "simulator/Package.h"

#include <openssl/evp.h>

#include <array>

namespace sim {

Fingerprint::Fingerprint() : m_context(EVP_MD_CTX_new(), EVP_MD_CTX_free)
{
    EVP_DigestInit(m_context.get(), EVP_sha256());
}

void Fingerprint::Add(std::span<const std::uint8_t> bytes)
{
    EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size());
}

std::string Fingerprint::Text() const
{
    // Finishing a digest ends its context, so a copy is finished and more bytes can still be added
    // to this one.
    const Fingerprint copy;
    std::array<std::uint8_t, 32> digest{};
    EVP_MD_CTX_copy(copy.m_context.get(), m_context.get());
    EVP_DigestFinal(copy.m_context.get(), digest.data(), nullptr);

    std::string text;
    // The high half comes first: 0xA5 gives "a5".
    for (const std::uint8_t byte : digest)
        text += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15]};
    return text;
}

Bytes Package::Component() const
{
    Packet file;
    // FlashEngine reads the flags back at 28 and the version at 64, so these offsets must change
    // together with it.
    file.Put(0, Magic).Put8(8, 1).Put(12, Bytes(16, 0xD0)).Put32(28, flags);
    file.Put(64, version.substr(0, 32)).Put(96, name.substr(0, 64));
    file.Put(HeaderSize, Bytes(1024, 0x5B));

    // Writing at the current size appends. The count comes first, then 16 bytes for each target,
    // filled with its number from 1 up.
    file.Put32(file.bytes.size(), targets);
    for (std::size_t target = 1; target <= targets; ++target)
        file.Put(file.bytes.size(), Bytes(16, static_cast<std::uint8_t>(target)));
    file.Put32(file.bytes.size(), instructions.size());
    file.Put(file.bytes.size(), instructions);
    file.Put(file.bytes.size(), payload);
    // A member is not moved on return by itself; without std::move the whole image would be
    // copied.
    return std::move(file.bytes);
}

Bytes Package::Signature() const
{
    Fingerprint fingerprint;
    fingerprint.Add(Component());

    std::string block = "--=</Begin VQ Signed File Fingerprint\\>=--" + lineEnd;
    block += "SHA-256: " + fingerprint.Text() + lineEnd;
    block += "--=</End VQ Signed File Fingerprint\\>=--" + lineEnd;
    for (std::size_t i = 0; i < certificates; ++i)
        block += "-----BEGIN CERTIFICATE-----" + lineEnd + "c2lnbmVy" + lineEnd + "-----END CERTIFICATE-----" + lineEnd;
    return ToBytes(block);
}

Bytes Package::Signed() const
{
    Packet file{Signature()};
    file.Put(file.bytes.size(), Component());
    return std::move(file.bytes);
}

} // namespace sim
