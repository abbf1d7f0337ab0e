/*
 * Seals and opens packets with one OpenSSL context that keeps its key throughout. Seal encrypts
 * and then appends the tag; Open takes the tag off, decrypts and then checks it. Both go through
 * Transform, which uses up one IV per packet, so the two ends must handle the same packets in the
 * same order.
 */
#include "simulator/Cipher.h"

#include "simulator/Pki.h"

#include <openssl/evp.h>

namespace sim {
namespace {

constexpr std::size_t HeaderSize = 8;

} // namespace

Cipher::Cipher(const Bytes& key, const Bytes& iv) : m_context(Own(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free)), m_iv{iv}
{
    // GCM takes 12 bytes of IV by default, and the last 4 of them hold the counter.
    m_iv.bytes.resize(12);
    Require(EVP_EncryptInit_ex(m_context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nullptr) == 1, "setting a key");
}

Packet Cipher::Seal(Packet packet)
{
    if (packet.bytes.size() < HeaderSize)
        return packet;
    Transform(packet, true);

    Bytes tag(TagSize);
    int none = 0;
    Require(EVP_EncryptFinal_ex(m_context.get(), tag.data(), &none) == 1 &&
                EVP_CIPHER_CTX_ctrl(m_context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) == 1,
            "making a tag");
    // The tag lands right behind the payload: a packet of 48 bytes becomes one of 64.
    packet.Put(packet.bytes.size(), tag).Put16(0, packet.SizeField() + TagSize).Put8(7, packet.Flags() | 1U);
    return packet;
}

std::optional<Packet> Cipher::Open(Packet packet)
{
    if (packet.bytes.size() < HeaderSize + TagSize || packet.SizeField() != packet.bytes.size())
        return std::nullopt;
    Bytes tag = packet.Slice(packet.bytes.size() - TagSize, TagSize);
    packet.Resize(packet.bytes.size() - TagSize).Put8(7, packet.Flags() & ~1U);
    Transform(packet, false);

    int none = 0;
    // The tag must be set before the final step, which compares it. The payload is already
    // decrypted by then, so on a mismatch the packet is dropped, though its IV is spent.
    if (EVP_CIPHER_CTX_ctrl(m_context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(m_context.get(), tag.data(), &none) != 1)
        return std::nullopt;
    return packet;
}

void Cipher::Transform(Packet& packet, bool encrypt)
{
    std::uint8_t* const payload = packet.bytes.data() + HeaderSize;
    int size = static_cast<int>(packet.bytes.size() - HeaderSize);
    // The null cipher and key keep those set in the constructor; only the IV and the direction
    // change.
    Require(EVP_CipherInit_ex(m_context.get(), nullptr, nullptr, nullptr, m_iv.bytes.data(), encrypt ? 1 : 0) == 1 &&
                EVP_CipherUpdate(m_context.get(), payload, &size, payload, size) == 1,
            "running the cipher");
    m_iv.Put32(8, m_iv.U32(8) + 1U);
}

} // namespace sim
