// What the files of channel security share.
#pragma once

#include "channel/ApiCall.h"

#include <new>

namespace PELLSEC {

inline constexpr int FirstSecuredGeneration = 5;

/// In a header's flags: the packet is encrypted, or a request of channel security.
inline constexpr std::uint8_t SecurityFlag = 1;

namespace Command {
constexpr std::uint16_t Status = 0x0002;
constexpr std::uint16_t Login = 0x0078;
constexpr std::uint16_t Information = 0x0124;
constexpr std::uint16_t GetCertificate = 0x0140;
constexpr std::uint16_t KeyAgreement = 0x0141;
constexpr std::uint16_t LoginWithCertificate = 0x014A;
constexpr std::uint16_t Ping = 0x0FFF;
} // namespace Command

// What the latest successful status query said. The generation is 0 until there has been one.
extern std::atomic<int> s_Generation;
extern std::atomic<std::uint32_t> s_PackedVersion;
extern std::atomic<int> s_SecurityState;

/// The privilege bits of the latest login; 0 when they are not known.
extern std::atomic<std::uint32_t> s_Privileges;

constexpr std::uint32_t PackVersion(std::uint32_t generation, std::uint32_t major, std::uint32_t minor)
{
    return generation << 24 | major << 16 | minor << 8;
}

inline bool IsKnownToBeTooOld()
{
    const int generation = s_Generation;
    return generation != 0 && generation < FirstSecuredGeneration;
}

/// An exported step of channel security on one channel, whose lock it holds once the handle has passed.
class SecurityCall : public PELL::ApiCall {
public:
    SecurityCall(const char* function, HCHANNEL channel) : ApiCall(function, channel)
    {
        if (Refused())
            return;
        m_lock = std::unique_lock(channel->Lock);
        if (channel->bUsingSecurity)
            m_context = channel->Security->GetContext();
    }

    /// Null unless the channel is a secured one.
    Context* GetContext() const { return m_context; }

    ApiCall& RequireContext() { return Require(m_context != nullptr, "Channel is not secured"); }

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    Context* m_context = nullptr;
};

/// A zeroed request of the header's size, wiped when it ends.
template <PELLHDR Header>
struct Request : std::array<std::uint8_t, Header.size> {
    Request() : std::array<std::uint8_t, Header.size>{} { PELL::WriteHeader(Fields(), Header); }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ~Request() { secret::Wipe(*this); }

    wire::Writer Fields() { return wire::Writer(*this); }
};

/// Exchanges a request over the present device handle of a locked channel. It never prepares the channel, which
/// could leave it in the clear under a password. A response without its status word is PELLERR_ProtocolError.
PELLERR Exchange(CHANNEL& channel, wire::ByteSpan request, std::span<std::uint8_t> buffer);

/// The same, where a status word other than 0 is PELLERR_CommandFailed and a success must have `minimumSize` bytes.
/// Failures are logged as "<name> transaction failed" and "<name> command failed".
PELLERR Transact(const char* name, CHANNEL& channel, wire::ByteSpan request, std::span<std::uint8_t> buffer,
                 std::size_t minimumSize);

/// Asks the processor for its generation, version and security state, on a locked channel.
PELLERR UpdateStatus(CHANNEL& channel);

/// Log in on a locked channel that encrypts. A refusal by the processor is PELLERR_CommandFailed.
PELLERR LoginWithPassword(CHANNEL& channel, const char* user, const char* password, SessionId& sessionId);
PELLERR LoginWithCertificate(CHANNEL& channel, const VQSRV_PUBLIC_KEY_CONTEXT* client, AgreementHash& hash,
                             SessionId& sessionId);

/// Ends the session of a locked channel that is closing, unless the channel needs a reset. Once the thread's
/// ShortWaits has run out, it sends the request without awaiting the answer.
PELLERR Logout(CHANNEL& channel);

/// Callers of the channel API may be written in C, so running out of memory becomes a status.
template <class Work>
PELLERR CatchOutOfMemory(Work work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return PELLERR_OutOfMemory;
    }
}

} // namespace PELLSEC
