// Downloads from the processor's repository of components.
#pragma once

#include <redozuzo/commands/Command.hpp>

#include <cstddef>
#include <cstdint>
#include <span>

namespace OXBY::CMD {

/// Reads a repository file piece by piece. A request is never sent twice.
class REDOZUZO_API GetOEM final : public PacketCommand<152, 2088> {
public:
    /// A shorter piece is the file's last.
    static constexpr std::size_t PieceSize = 2048;

    explicit GetOEM(PELL::Channel* channel) noexcept;

    /// Points `piece` at the file's bytes from `offset` on, which last until the next request. At most 127 characters
    /// of the name are sent. A count above PieceSize or beyond the response fails with PELLERR_ProtocolError.
    bool Read(const char* name, std::uint32_t offset, std::span<const std::uint8_t>& piece);

    /// Tells the processor that the rest of the file is not wanted.
    bool EndTransfer();

private:
    bool Request(const char* name, std::uint32_t offset);
};

} // namespace OXBY::CMD

namespace Zarn {

/// Copies a repository file to a local one, which is created or truncated once the processor has answered. Gives 0, or
/// 1 with the cause in the log; the local file then keeps what had arrived. With a null channel it opens its own.
///
/// A file that is not ready yet is waited for, five seconds at most. An empty file looks the same, and so fails.
REDOZUZO_API int GetFileFromRepo(PELL::Channel* channel, const char* remoteName, const char* localPath);

} // namespace Zarn
