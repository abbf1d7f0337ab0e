#include "support/PacketPeer.h"
#include "support/Ratio.h"

#include "foundation/crypto/OpenSSL.h"
#include "simulator/Machine.h"

#include <redozuzo/channel/Channel.hpp>

#include <cstring>

namespace {

/// How often this thread has asked the C library for memory, on whoever's behalf.
thread_local std::size_t s_Allocations = 0;

} // namespace

extern "C" {

void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

REDOZUZO_API void* malloc(std::size_t size) noexcept
{
    ++s_Allocations;
    return __libc_malloc(size);
}

REDOZUZO_API void* calloc(std::size_t count, std::size_t size) noexcept
{
    ++s_Allocations;
    return __libc_calloc(count, size);
}

REDOZUZO_API void* realloc(void* block, std::size_t size) noexcept
{
    ++s_Allocations;
    return __libc_realloc(block, size);
}

} // extern "C"

namespace {

constexpr std::size_t HeaderSize = 8;
constexpr std::size_t SessionIdSize = 32;
constexpr std::size_t TagSize = 16;

/// One direction of the packet cipher at the least cost that OpenSSL allows: set up once, then only a new IV.
class BareCipher {
public:
    BareCipher(const sim::Bytes& key, const sim::Bytes& iv) : m_iv{iv}
    {
        EVP_EncryptInit_ex(m_context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nullptr);
    }

    /// Both take a whole packet of `size` bytes, may work in place, and give the new size or 0.
    std::size_t Seal(const std::uint8_t* in, std::size_t size, std::uint8_t* out)
    {
        const bool sealed = Transform(in, size, out, 1) && Finish() && Tag(EVP_CTRL_GCM_GET_TAG, out + size);
        return sealed ? SetSize(out, size + TagSize) : 0;
    }

    std::size_t Open(std::uint8_t* in, std::size_t size, std::uint8_t* out)
    {
        const bool opened = size >= HeaderSize + TagSize && Transform(in, size - TagSize, out, 0) &&
                            Tag(EVP_CTRL_GCM_SET_TAG, in + size - TagSize) && Finish();
        return opened ? SetSize(out, size - TagSize) : 0;
    }

private:
    bool Transform(const std::uint8_t* in, std::size_t size, std::uint8_t* out, int encrypt)
    {
        int length = static_cast<int>(size - HeaderSize);
        std::memmove(out, in, HeaderSize);
        const bool started = EVP_CipherInit_ex(m_context.get(), nullptr, nullptr, nullptr, m_iv.bytes.data(), encrypt);
        m_iv.Put32(8, m_iv.U32(8) + 1U);
        return started && EVP_CipherUpdate(m_context.get(), out + HeaderSize, &length, in + HeaderSize, length) == 1;
    }

    bool Finish()
    {
        std::uint8_t nothing = 0;
        int length = 0;
        return EVP_CipherFinal_ex(m_context.get(), &nothing, &length) == 1;
    }

    bool Tag(int command, std::uint8_t* tag)
    {
        return EVP_CIPHER_CTX_ctrl(m_context.get(), command, TagSize, tag) == 1;
    }

    static std::size_t SetSize(std::uint8_t* packet, std::size_t size)
    {
        packet[0] = static_cast<std::uint8_t>(size);
        packet[1] = static_cast<std::uint8_t>(size >> 8);
        return size;
    }

    openssl::CipherContext m_context{EVP_CIPHER_CTX_new()};
    sim::Packet m_iv;
};

/// Both directions, as the simulated processor last agreed them.
struct Ciphers {
    const sim::Processor& processor = sim::TheMachine().processor;
    BareCipher requests{processor.security.lastKey,
                        processor.Received(sim::Security::KeyAgreementCommand).back().Slice(884, 12)};
    BareCipher responses{processor.security.lastKey, processor.security.firstIv};
};

/// PellPacketExchange on a secured channel against a bare loop that encrypts, writes, polls, reads and decrypts. One
/// thread answers both: it decrypts a request and sends it back encrypted, without the session id.
void SecuredExchange(benchmark::State& state)
{
    sim::TheMachine().processor.security.firstIv = sim::RandomBytes(16);
    const PELL::Initializer initializer;
    const PELL::Channel channel(PELL_Purpose_General);
    if (PellReset(channel.Handle()) != PELLERR_Success)
        return state.SkipWithError("no key was agreed");

    // The two callers count their packets apart, so the peer tells them by their sequence numbers.
    std::array<Ciphers, 2> peerCiphers;
    const bench::PacketPeer peer([&](std::span<std::uint8_t> packet, std::size_t size) {
        Ciphers& ciphers = peerCiphers.at(packet[2]);
        size = ciphers.requests.Open(packet.data(), size, packet.data());
        return size != 0 ? ciphers.responses.Seal(packet.data(), size - SessionIdSize, packet.data()) : 1;
    });

    const auto size = static_cast<std::size_t>(state.range());
    const sim::Bytes request = sim::Packet::Request(0x011C, size).Put16(2, 0).bytes;
    const sim::Bytes bareRequest = sim::Packet::Request(0x011C, size + SessionIdSize).Put16(2, 1).bytes;
    sim::Bytes wire(4096);
    sim::Bytes response(4096);
    Ciphers bare;

    const auto exchange = [&] {
        return PellPacketExchange(channel.Handle(), request.data(), response.data(), 4096) == PELLERR_Success;
    };
    const auto bareExchange = [&] {
        const std::size_t sent = bare.requests.Seal(bareRequest.data(), bareRequest.size(), wire.data());
        const std::size_t received = peer.BareExchange(std::span(wire).first(sent), wire);
        return bare.responses.Open(wire.data(), received, response.data()) == size;
    };

    exchange(); // the first packet sets the cipher up
    const std::size_t before = s_Allocations;
    for (int packets = 0; packets < 100; ++packets)
        exchange();
    if (s_Allocations != before)
        return state.SkipWithError("an exchange allocates memory");
    bench::Compare(state, 1.15, 200, exchange, bareExchange);
}

} // namespace

BENCHMARK(SecuredExchange)->Arg(4016)->Iterations(500);
