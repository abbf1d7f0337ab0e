#include "simulator/Repository.h"

#include <algorithm>

namespace sim {
namespace {

constexpr std::size_t PieceSize = 2048;

} // namespace

Packet Repository::Handle(const Packet& request)
{
    const std::string name = request.Text(24, 128);
    const std::size_t offset = request.U32(16);
    if (request.bytes.size() != 152 || request.U32(8) != 7)
        return request.Reply(12, BadParameter);
    if (name.empty()) {
        m_transfer.clear();
        return request.Reply(40);
    }

    const auto file = files.find(name);
    if (file == files.end())
        return request.Reply(12, NotFound);
    if (IsTransferring() && name != m_transfer)
        return request.Reply(12, Busy);
    if (offset > file->second.size())
        return request.Reply(12, BadParameter);

    m_transfer = name;
    if (notReady > 0) {
        --notReady;
        return request.Reply(40);
    }
    const std::size_t count = std::min(PieceSize, file->second.size() - offset);
    if (count < PieceSize)
        m_transfer.clear();
    return request.Reply(40 + count).Put32(24, count).Put(40, std::span(file->second).subspan(offset, count));
}

} // namespace sim
