#include <redozuzo/commands/Flash.hpp>

#include "foundation/Wire.h"

namespace OXBY::CMD {
namespace {

namespace FlashRequest {
constexpr wire::U32 Operation{16};
constexpr wire::U32 Offset{20};
constexpr wire::U32 Count{24};
constexpr wire::U32 Argument{28};
constexpr wire::Text<16> Name{44};
constexpr wire::Tail Data{60};
} // namespace FlashRequest

namespace FlashReply {
constexpr wire::U32 Result{12};
constexpr wire::U32 Count{24};
constexpr wire::U32 StatusValue{32};
constexpr wire::Tail Data{60};
} // namespace FlashReply

} // namespace

Flash::Flash(PELL::Channel* channel, OpType operation, int generation, const char* name) noexcept
    : PacketCommand(channel, {.code = 0x0089, .timeoutMs = 300000, .checkResponse = false, .retryAfterReset = false},
                    FlashRequest::Data.offset + static_cast<std::size_t>(MaxData(generation))),
      m_packet(NewRequest()), m_operation(operation), m_maxData(MaxData(generation))
{
    const wire::Writer request(m_packet);
    request.Set(FlashRequest::Operation, operation);
    request.Set(FlashRequest::Name, name);
}

bool Flash::Run(const Input& input)
{
    if (std::ssize(input.data) > m_maxData)
        return Fail(PELLERR_InvalidParameter);
    const wire::Writer request(m_packet);
    request.Set(FlashRequest::Offset, input.offset);
    request.Set(FlashRequest::Count, static_cast<std::uint32_t>(input.data.size()));
    request.Set(FlashRequest::Argument, input.argument);
    request.Set(FlashRequest::Data, input.data);
    if (!ExecuteCommand())
        return false;

    // Missing words would read as 0: as "success", and in the middle of an update as "finished".
    const bool givesValue = m_operation == QueryHandler && Result() == 0;
    return wire::View(Response()).Holds(givesValue ? FlashReply::StatusValue : FlashReply::Result) ||
           Fail(PELLERR_ProtocolError);
}

std::uint32_t Flash::Result() const noexcept
{
    return wire::View(Response())[FlashReply::Result];
}

std::uint32_t Flash::StatusValue() const noexcept
{
    return wire::View(Response())[FlashReply::StatusValue];
}

bool Flash::GetData(std::span<const std::uint8_t>& data) noexcept
{
    const wire::View reply(Response());
    const auto claimed = reply.Take(FlashReply::Data, reply[FlashReply::Count]);
    if (!claimed)
        return Fail(PELLERR_ProtocolError);
    data = claimed->first(std::min(claimed->size(), static_cast<std::size_t>(m_maxData)));
    return true;
}

} // namespace OXBY::CMD
