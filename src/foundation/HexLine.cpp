#include "foundation/HexLine.h"

#include <cctype>

namespace hexline {

Line Format(std::span<const std::uint8_t> bytes)
{
    constexpr char Digits[] = "0123456789ABCDEF";
    constexpr std::size_t CharacterColumn = 3 * BytesPerLine + 2;

    Line line;
    line.fill(' ');
    line.back() = '\0';
    for (std::size_t i = 0; i < bytes.size() && i < BytesPerLine; ++i) {
        line[3 * i] = i == BytesPerLine / 2 ? '-' : ' ';
        line[3 * i + 1] = Digits[bytes[i] >> 4];
        line[3 * i + 2] = Digits[bytes[i] & 0xF];
        line[CharacterColumn + i] = std::isprint(bytes[i]) != 0 ? static_cast<char>(bytes[i]) : '.';
    }
    return line;
}

} // namespace hexline
