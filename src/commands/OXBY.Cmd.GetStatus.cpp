#include <redozuzo/commands/Status.hpp>

#include "foundation/Wire.h"

namespace OXBY::CMD {
namespace {

namespace StatusReply {
constexpr wire::U8 Minor{16};
constexpr wire::U8 Major{17};
constexpr wire::U32 Date{18};
constexpr wire::U8 Generation{71};
constexpr wire::U8 SecurityState{72};
} // namespace StatusReply

constexpr std::uint8_t FirstWithSecurityState = 5;

namespace Legacy {
constexpr wire::U32 SubCommand{8};
constexpr wire::Text<123> PassString{66};
constexpr std::uint32_t ReadPassString = 4;
} // namespace Legacy

} // namespace

GetStatus::GetStatus(PELL::Channel* channel)
    : PacketCommand(channel, {.code = 0x0002, .timeoutMs = 0, .checkResponse = true, .retryAfterReset = true})
{
    if (channel != nullptr)
        Query(channel);
}

bool GetStatus::Query(PELL::Channel* channel)
{
    if (!ExecuteCommand(channel, 0))
        return false;
    const wire::U8 last = Generation() >= FirstWithSecurityState ? StatusReply::SecurityState : StatusReply::Generation;
    return wire::View(Response()).Holds(last) || Fail(PELLERR_ProtocolError);
}

std::uint8_t GetStatus::Major() const noexcept
{
    return wire::View(Response())[StatusReply::Major];
}

std::uint8_t GetStatus::Minor() const noexcept
{
    return wire::View(Response())[StatusReply::Minor];
}

std::uint8_t GetStatus::Generation() const noexcept
{
    return wire::View(Response())[StatusReply::Generation];
}

DATE GetStatus::Date() const noexcept
{
    return {wire::View(Response())[StatusReply::Date]};
}

GetStatus::SecurityState GetStatus::Security() const noexcept
{
    if (Generation() < FirstWithSecurityState)
        return Standard;
    return SecurityState{wire::View(Response())[StatusReply::SecurityState]};
}

vqstl::CStrA GetStatus::GetFirmwareVersionString() const
{
    auto version = vqstl::CStrA::Format("Zarn %d version %d.%02d", Generation(), Major(), Minor());
    if (const DATE date = Date(); date.word != 0)
        version.AppendFormat(" (%02u/%02u/%04u)", date.Month(), date.Day(), date.Year());
    return version;
}

GetQuaskoInfo::GetQuaskoInfo(PELL::Channel* channel) noexcept
    : PacketCommand(channel, {.code = 0x0124, .timeoutMs = 0, .checkResponse = true, .retryAfterReset = true})
{
}

LegacyFlash::LegacyFlash(PELL::Channel* channel) noexcept
    : PacketCommand(channel, {.code = 0x0050, .timeoutMs = 0, .checkResponse = true, .retryAfterReset = true})
{
    wire::Writer(NewRequest()).Set(Legacy::SubCommand, Legacy::ReadPassString);
}

vqstl::CStrA LegacyFlash::PassString() const
{
    return vqstl::CStrA(wire::View(Response())[Legacy::PassString]);
}

} // namespace OXBY::CMD
