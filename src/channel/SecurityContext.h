// What a secured channel keeps beside its record. The channel's lock guards all of it.
#pragma once

#include "channel/PacketHeader.h"
#include "foundation/Secret.h"

#include <redozuzo/channel/PellSecurity.h>
#include <redozuzo/foundation/crypto/Symmetric.hpp>

#include <array>
#include <bitset>

namespace PELLSEC {

inline constexpr std::size_t ContextSize = 688;

/// A GCM IV whose last four bytes count the packets, and the four bytes that travel behind it.
struct Iv {
    static constexpr std::size_t Size = 12;

    void Advance()
    {
        constexpr wire::U32 Counter{8};
        wire::Writer(bytes).Set(Counter, wire::View(bytes)[Counter] + 1);
    }

    std::array<std::uint8_t, 16> bytes{};
};

using SessionId = std::array<std::uint8_t, PELL_SessionIdSize>;
using AgreementHash = std::array<std::uint8_t, 48>;

struct Context {
    bool HasSession() const { return sessionId[0] != 0; }

    vqsrv::crypto::SymmetricKey key{vqsrv::crypto::Algorithm::AES_256_GCM};
    vqsrv::crypto::SymmetricCipher cipher;
    Iv sendIv;
    Iv recvIv;
    SessionId sessionId{};
    AgreementHash agreementHash{}; ///< what a certificate login signs
};

/// The packet buffers, and the memory in which the context lives and is wiped.
class Workspace {
public:
    using Buffer = std::array<std::uint8_t, PELL::MaxPacketSize>;

    Workspace() = default;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace() { DestroyContext(); }

    /// Null before CreateContext and after DestroyContext.
    Context* GetContext() const { return m_context; }

    void CreateContext()
    {
        static_assert(sizeof(Context) <= ContextSize);
        DestroyContext();
        m_context = new (m_storage.data()) Context;
    }

    void DestroyContext()
    {
        if (m_context != nullptr)
            std::destroy_at(std::exchange(m_context, nullptr));
        secret::Wipe(m_storage);
    }

    // Between calls, none of these holds the plaintext of an encrypted packet.
    Buffer recvBuffer{};
    Buffer sendBuffer{};
    Buffer spareBuffer{};

    /// By sequence number, whether the latest request that bore it went out encrypted.
    std::bitset<0x10000> sentEncrypted;

private:
    Context* m_context = nullptr;
    alignas(Context) std::array<std::uint8_t, ContextSize> m_storage{};
};

} // namespace PELLSEC
