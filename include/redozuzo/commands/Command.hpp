// The base of the management processor's command set.
#pragma once

#include <redozuzo/channel/Channel.hpp>

#include <cstddef>
#include <cstdint>
#include <span>

namespace OXBY {

/// One request and its response, with the outcome of the last exchange. It lives on its caller's stack, is used by
/// one thread at a time, and does not own its channel.
class REDOZUZO_API COMMAND {
public:
    virtual ~COMMAND() = default;

    COMMAND(const COMMAND&) = delete;
    COMMAND& operator=(const COMMAND&) = delete;

    /// Takes the command error from a response that has just arrived, for a command that checks its responses.
    virtual void CheckResponseForError();

    /// Exchanges the request; true exactly when Status and CommandError are both 0 afterwards. A timeout of 0 means
    /// the command's own. When the transport fails, a command that retries resets the channel, which may take 60
    /// seconds and a ping's 180, and sends the request once more.
    bool ExecuteCommand(PELL::Channel* channel, int timeoutMs);

    /// The same on the channel that the command was built for.
    bool ExecuteCommand(int timeoutMs = 0) { return ExecuteCommand(m_channel, timeoutMs); }

    /// How the transaction went; PELLERR_NotReady before the first one.
    PELLERR Status() const noexcept { return m_status; }

    /// The processor's status word; 0 when the command does not check it.
    std::uint32_t CommandError() const noexcept { return m_commandError; }

    /// The response, header included, as long as its size field says. Empty unless Status is 0.
    std::span<const std::uint8_t> Response() const noexcept;

protected:
    /// What tells one command from another.
    struct Traits {
        std::uint16_t code;
        int timeoutMs; ///< 0 means the channel's
        bool checkResponse;
        bool retryAfterReset;
    };

    /// The buffers are the derived object's; the request is sent at its buffer's full size.
    COMMAND(PELL::Channel* channel, const Traits& traits, std::span<std::uint8_t> request,
            std::span<std::uint8_t> response)
    noexcept;

    /// Writes the header, zeroes the payload and gives the whole packet for its fields to be filled in.
    std::span<std::uint8_t> NewRequest() noexcept;

    /// Ends the command with a status found on this side: bad arguments, or a response that is not whole. Gives
    /// false.
    bool Fail(PELLERR status) noexcept;

    /// Zeroes both packets, for a command that may have carried secrets.
    void WipePackets() noexcept;

private:
    PELLERR Exchange(PELL::Channel& channel, int timeoutMs);

    PELL::Channel* m_channel;
    Traits m_traits;
    std::span<std::uint8_t> m_request;
    std::span<std::uint8_t> m_response;
    PELLERR m_status = PELLERR_NotReady;
    std::uint32_t m_commandError = 0;
};

/// A command that carries its own two packets. The request starts with its header and a zeroed payload.
template <std::size_t RequestCapacity, std::size_t ResponseCapacity>
class REDOZUZO_API PacketCommand : public COMMAND {
protected:
    PacketCommand(PELL::Channel* channel, const Traits& traits, std::size_t requestSize = RequestCapacity) noexcept
        : COMMAND(channel, traits, std::span(m_requestPacket).first(requestSize), m_responsePacket)
    {
        NewRequest();
    }

private:
    std::uint8_t m_requestPacket[RequestCapacity]{};
    std::uint8_t m_responsePacket[ResponseCapacity]{};
};

} // namespace OXBY

namespace Zarn {

/// Logs, as an error, whether the operation's transaction or its command failed, and with which code.
REDOZUZO_API void ReportFailure(const char* operation, const OXBY::COMMAND& command);

} // namespace Zarn
