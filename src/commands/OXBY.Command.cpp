#include <redozuzo/commands/Command.hpp>

#include "channel/PacketHeader.h"
#include "foundation/Secret.h"
#include "foundation/Trace.h"

namespace OXBY {
namespace {

constexpr int ResetLimitSeconds = 60;

/// A reset cannot change an answer that the processor gave, nor bring back a missing driver.
bool MayPassWithReset(PELLERR status)
{
    return status != PELLERR_Success && status != PELLERR_CommandFailed && status != PELLERR_AccessDenied &&
           status != PELLERR_NoDevice;
}

} // namespace

COMMAND::COMMAND(PELL::Channel* channel, const Traits& traits, std::span<std::uint8_t> request,
                 std::span<std::uint8_t> response) noexcept
    : m_channel(channel), m_traits(traits), m_request(request), m_response(response)
{
}

bool COMMAND::ExecuteCommand(PELL::Channel* channel, int timeoutMs)
{
    m_commandError = 0;
    if (channel == nullptr || m_request.size() < PELL::HeaderSize || m_response.size() < PELL::HeaderSize ||
        timeoutMs < 0)
        return Fail(PELLERR_InvalidParameter);
    if (channel->Handle() == nullptr)
        return Fail(PELLERR_NotReady);

    m_status = Exchange(*channel, timeoutMs != 0 ? timeoutMs : m_traits.timeoutMs);

    // The buffer is reused: nothing of an earlier or unmatched packet may pass for part of this response.
    const auto unused = m_response.subspan(Response().size());
    std::fill(unused.begin(), unused.end(), std::uint8_t{0});

    if (m_status == PELLERR_Success)
        CheckResponseForError();
    return m_status == PELLERR_Success && m_commandError == 0;
}

PELLERR COMMAND::Exchange(PELL::Channel& channel, int timeoutMs)
{
    const PELLERR status = channel.PacketExchange(m_request.data(), m_response.data(), m_response.size(), timeoutMs);
    if (!m_traits.retryAfterReset || !MayPassWithReset(status))
        return status;
    if (channel.SetLastError(PellResetAndVerify(channel.Handle(), ResetLimitSeconds)) != PELLERR_Success)
        return status;
    return channel.PacketExchange(m_request.data(), m_response.data(), m_response.size(), m_traits.timeoutMs);
}

void COMMAND::CheckResponseForError()
{
    if (!m_traits.checkResponse)
        return;
    if (const wire::View response(Response()); response.Holds(PELL::Reply::Status))
        m_commandError = response[PELL::Reply::Status];
    else
        Fail(PELLERR_ProtocolError);
}

std::span<const std::uint8_t> COMMAND::Response() const noexcept
{
    return m_status == PELLERR_Success ? PELL::ResponseIn(m_response).All() : wire::ByteSpan();
}

std::span<std::uint8_t> COMMAND::NewRequest() noexcept
{
    const auto size = static_cast<std::uint16_t>(m_request.size());
    PELL::WriteHeader(wire::Writer(m_request),
                      {.size = size, .sequence = 0, .command = m_traits.code, .serviceId = 0, .flags = 0});
    PELL::PACKET(m_request).ClearPayload();
    return m_request;
}

bool COMMAND::Fail(PELLERR status) noexcept
{
    m_status = status;
    return false;
}

void COMMAND::WipePackets() noexcept
{
    secret::Wipe(m_request);
    secret::Wipe(m_response);
}

} // namespace OXBY

void Zarn::ReportFailure(const char* operation, const OXBY::COMMAND& command)
{
    const trace::Scope scope("ReportFailure");
    const bool refused = command.Status() == PELLERR_Success && command.CommandError() != 0;
    VQ_LOG(Error, "%s: %s failed (%u)\n", text::OrEmpty(operation), refused ? "Command" : "Transaction",
           refused ? command.CommandError() : command.Status());
}
