#include <redozuzo/foundation/TextUtil.hpp>

#include "foundation/HexLine.h"
#include "foundation/Text.h"
#include "foundation/Wire.h"

#include <bit>
#include <cstdio>

namespace vqsrv {
namespace {

std::array<char, 32> FormatOffset(const char* format, unsigned long long offset)
{
    std::array<char, 32> text{};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text.data(), text.size(), format, offset);
#pragma GCC diagnostic pop
    return text;
}

struct CodePoint {
    char32_t value;
    std::size_t length; ///< of its UTF-8 form
};

CodePoint FirstCodePoint(wire::ByteSpan bytes)
{
    constexpr CodePoint Replacement{0xFFFD, 1};
    constexpr char32_t SmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};

    const auto length = static_cast<std::size_t>(std::countl_one(bytes[0]));
    if (length == 0)
        return {bytes[0], 1};
    if (length == 1 || length >= std::size(SmallestOfLength) || length > bytes.size())
        return Replacement;

    char32_t value = bytes[0] & (0x7FU >> length);
    for (const std::uint8_t continuation : bytes.subspan(1, length - 1)) {
        if (std::countl_one(continuation) != 1)
            return Replacement;
        value = value << 6 | (continuation & 0x3FU);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return value < SmallestOfLength[length] || value > 0x10FFFF || surrogate ? Replacement : CodePoint{value, length};
}

} // namespace

vqstl::vector<vqstl::CStrA> HexDump(const void* data, int length, std::uint64_t startOffset, const char* offsetFormat)
{
    vqstl::vector<vqstl::CStrA> lines;
    if (data == nullptr || length <= 0)
        return lines;

    const wire::ByteSpan bytes = wire::AsBytes(data, static_cast<std::size_t>(length));
    for (std::size_t at = 0; at < bytes.size(); at += hexline::BytesPerLine) {
        const auto offset = FormatOffset(offsetFormat != nullptr ? offsetFormat : "%04llX: ", startOffset + at);
        lines.emplace_back(vqstl::CStrA::Concatenate(offset.data(), hexline::Format(bytes.subspan(at)).data()));
    }
    return lines;
}

vqstl::CStrW UTF8toCStrW(const char* text)
{
    wire::ByteSpan rest = wire::AsBytes(text::OrEmpty(text));
    vqstl::CStrW wide(rest.size());
    while (!rest.empty()) {
        const CodePoint next = FirstCodePoint(rest);
        wide += static_cast<wchar_t>(next.value);
        rest = rest.subspan(next.length);
    }
    return wide;
}

} // namespace vqsrv
