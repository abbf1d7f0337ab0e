#include <redozuzo/commands/Repository.hpp>

#include "foundation/Wire.h"

namespace OXBY::CMD {
namespace {

namespace FileRequest {
constexpr wire::U32 SubCommand{8};
constexpr wire::U32 Offset{16};
constexpr wire::Text<128> Name{24};
} // namespace FileRequest

namespace FileReply {
constexpr wire::U32 Count{24};
constexpr wire::Bytes<GetOEM::PieceSize> Data{40};
} // namespace FileReply

constexpr std::uint32_t ReadRepositoryFile = 7;

} // namespace

GetOEM::GetOEM(PELL::Channel* channel) noexcept
    : PacketCommand(channel, {.code = 0x0129, .timeoutMs = 0, .checkResponse = true, .retryAfterReset = false})
{
}

bool GetOEM::Read(const char* name, std::uint32_t offset, std::span<const std::uint8_t>& piece)
{
    if (!Request(name, offset))
        return false;
    const wire::View reply(Response());
    const auto data = reply.Take(FileReply::Data, reply[FileReply::Count]);
    if (!reply.Holds(FileReply::Count) || !data)
        return Fail(PELLERR_ProtocolError);
    piece = *data;
    return true;
}

bool GetOEM::EndTransfer()
{
    return Request("", 0);
}

bool GetOEM::Request(const char* name, std::uint32_t offset)
{
    const wire::Writer request(NewRequest());
    request.Set(FileRequest::SubCommand, ReadRepositoryFile);
    request.Set(FileRequest::Offset, offset);
    request.Set(FileRequest::Name, name);
    return ExecuteCommand();
}

} // namespace OXBY::CMD
