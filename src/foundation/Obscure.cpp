#include <redozuzo/foundation/Obscure.h>

#include "foundation/Owned.h"
#include "foundation/Secret.h"
#include "foundation/Wire.h"

#include <redozuzo/Settings.h>
#include <redozuzo/foundation/Base64.h>

#include <cstdlib>
#include <cstring>

namespace {

using Key = std::array<std::uint8_t, 4>;

/// What follows the text in the block that a scrambled text is the Base64 form of.
namespace Trailer {
constexpr wire::U32 CheckWord{0};
constexpr wire::Bytes<4> Key{4};
constexpr std::size_t Size = wire::End(Key);
} // namespace Trailer

std::uint32_t CheckWordOf(wire::ByteSpan plain)
{
    std::uint32_t check = REDOZUZO_SCRAMBLE_START;
    for (const std::uint8_t byte : plain)
        check = byte + REDOZUZO_SCRAMBLE_MULTIPLIER * check;
    return check;
}

/// The key only varies the look of equal texts, so any generator will do. A zero would leave bytes readable.
Key DrawKey()
{
    Key key{};
    for (std::uint8_t& byte : key) {
        while (byte == 0)
            byte = static_cast<std::uint8_t>(std::rand());
    }
    return key;
}

/// Scrambles or unscrambles all that precedes the key at the block's end, from the back to the front.
void ApplyKey(std::span<std::uint8_t> block)
{
    const auto key = block.last<Trailer::Key.size>();
    const auto covered = block.first(block.size() - key.size());
    for (std::size_t i = 0; i < covered.size(); ++i)
        covered[covered.size() - 1 - i] ^= key[i % key.size()];
}

/// Turns a block into its zero-terminated plain text, unless it is damaged.
bool Unscramble(std::span<std::uint8_t> block)
{
    if (block.size() < Trailer::Size)
        return false;
    ApplyKey(block);
    auto trailer = block.last(Trailer::Size);
    const std::uint32_t check = wire::View(trailer)[Trailer::CheckWord];
    secret::Wipe(trailer);
    return check == CheckWordOf(block.first(block.size() - Trailer::Size));
}

} // namespace

char* EncodeCredentialData(const char* plain)
{
    if (text::IsNullOrEmpty(plain))
        return nullptr;

    const wire::ByteSpan bytes = wire::AsBytes(plain);
    secret::Bytes block(bytes.size() + Trailer::Size);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    const wire::Writer trailer = wire::Writer(block).At(wire::Tail{bytes.size()});
    trailer.Set(Trailer::CheckWord, CheckWordOf(bytes));
    trailer.Set(Trailer::Key, DrawKey());
    ApplyKey(block);
    return Base64Encode(block.data(), block.size(), nullptr);
}

char* DecodeCredentialData(const char* scrambled)
{
    std::size_t size = 0;
    owned::Heap<std::uint8_t> block(Base64Decode(scrambled, std::strlen(text::OrEmpty(scrambled)), &size));
    if (Unscramble({block.get(), size}))
        return reinterpret_cast<char*>(block.release());
    SecureZeroMemory(block.get(), size);
    return nullptr;
}

void FreeCredentialDataBuffer(char* text)
{
    if (text == nullptr)
        return;
    // Ordinary stores to a block that is about to be freed would be optimised away.
    for (volatile char* at = text; *at != '\0'; ++at)
        *at = '\xFF';
    ufree(text);
}
