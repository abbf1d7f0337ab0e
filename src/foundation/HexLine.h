// The line format that the debug log's hex dump and vqsrv::HexDump share.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace hexline {

inline constexpr std::size_t BytesPerLine = 16;

/// Three characters per cell, two blanks, one character per byte and a terminator.
using Line = std::array<char, 3 * BytesPerLine + 2 + BytesPerLine + 1>;

/// What follows the offset on the line that shows the first BytesPerLine of `bytes`.
Line Format(std::span<const std::uint8_t> bytes);

} // namespace hexline
