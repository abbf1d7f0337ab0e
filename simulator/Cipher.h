#pragma once

#include "simulator/Packet.h"

#include <openssl/types.h>

#include <memory>
#include <optional>

namespace sim {

/// One direction of a secured channel: AES-256-GCM over all of a packet but its header, with an IV that counts the
/// packets.
class Cipher {
public:
    static constexpr std::size_t TagSize = 16;

    /// Takes the first 12 bytes of `iv`.
    Cipher(const Bytes& key, const Bytes& iv);

    /// Appends the tag, and raises the size field by as much. A runt is left as it is.
    Packet Seal(Packet packet);

    /// Removes the tag; nothing when it is wrong.
    std::optional<Packet> Open(Packet packet);

private:
    /// Encrypts or decrypts the payload in place, under the next IV.
    void Transform(Packet& packet, bool encrypt);

    std::shared_ptr<EVP_CIPHER_CTX> m_context;
    Packet m_iv;
};

} // namespace sim
