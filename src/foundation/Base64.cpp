#include <redozuzo/foundation/Base64.h>

#include "foundation/Text.h"
#include "foundation/Wire.h"

#include <redozuzo/foundation/HeapUtil.h>

#include <optional>

namespace {

constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char Padding = '=';
constexpr std::size_t MaxPadding = 2;
constexpr std::size_t GroupBytes = 3;
constexpr std::size_t GroupCharacters = 4;

/// Writes the four characters for up to three bytes; gives the place behind them.
char* EncodeGroup(wire::ByteSpan bytes, char* out)
{
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < GroupBytes; ++i)
        bits = bits << 8 | (i < bytes.size() ? bytes[i] : 0U);
    for (std::size_t i = 0; i < GroupCharacters; ++i)
        *out++ = i <= bytes.size() ? Alphabet[bits >> (18 - 6 * i) & 0x3F] : Padding;
    return out;
}

/// Takes the first line off the text and gives it without its line break and the blanks before that.
std::string_view TakeLine(std::string_view& text)
{
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    if (feed != std::string_view::npos && line.ends_with('\r'))
        line.remove_suffix(1);
    return text::TrimRight(line, " ");
}

/// The number of alphabet and padding characters, or nothing for an invalid text.
std::optional<std::size_t> CountSignificant(std::string_view text)
{
    std::size_t count = 0;
    std::size_t padding = 0;
    while (!text.empty()) {
        for (const char c : TakeLine(text)) {
            const bool allowed =
                c == Padding ? ++padding <= MaxPadding : padding == 0 && Alphabet.find(c) != std::string_view::npos;
            if (!allowed)
                return std::nullopt;
            ++count;
        }
    }
    return count;
}

/// Decodes the whole groups of a valid text; gives the number of bytes.
std::size_t DecodeGroups(std::string_view text, unsigned char* out)
{
    std::size_t written = 0;
    std::size_t characters = 0;
    std::size_t padding = 0;
    std::uint32_t bits = 0;
    while (!text.empty()) {
        for (const char c : TakeLine(text)) {
            padding += c == Padding ? 1 : 0;
            bits = bits << 6 | (c == Padding ? 0 : static_cast<std::uint32_t>(Alphabet.find(c)));
            if (++characters % GroupCharacters != 0)
                continue;
            for (std::size_t i = 0; i + padding < GroupBytes; ++i)
                out[written++] = static_cast<unsigned char>(bits >> (16 - 8 * i));
        }
    }
    return written;
}

} // namespace

char* Base64Encode(const void* data, size_t length, const char* prefix)
{
    if (data == nullptr || length == 0)
        return nullptr;

    const std::string_view start = text::OrEmpty(prefix);
    const std::size_t groups = (length + GroupBytes - 1) / GroupBytes;
    char* const encoded = static_cast<char*>(umalloc(start.size() + groups * GroupCharacters + 2));

    char* out = std::copy(start.begin(), start.end(), encoded);
    for (std::size_t at = 0; at < length; at += GroupBytes)
        out = EncodeGroup(wire::AsBytes(data, length).subspan(at, std::min(GroupBytes, length - at)), out);
    *out = '\0';
    return encoded;
}

unsigned char* Base64Decode(const char* text, size_t length, size_t* decodedLength)
{
    if (text == nullptr || decodedLength == nullptr)
        return nullptr;
    const std::size_t significant = CountSignificant({text, length}).value_or(0);
    if (significant == 0)
        return nullptr;

    const std::size_t groups = (significant + GroupCharacters - 1) / GroupCharacters;
    auto* const decoded = static_cast<unsigned char*>(umalloc(groups * GroupBytes));
    *decodedLength = DecodeGroups({text, length}, decoded);
    return decoded;
}
