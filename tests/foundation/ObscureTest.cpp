#include "foundation/CredentialText.h"
#include "foundation/Wire.h"
#include "support/Test.h"

#include <redozuzo/Settings.h>
#include <redozuzo/foundation/Base64.h>

#include <cstring>
#include <set>

namespace {

using secret::CredentialText;

CredentialText DecodeBlock(const sim::Bytes& block)
{
    const CredentialText text(Base64Encode(block.data(), block.size(), nullptr));
    return CredentialText(DecodeCredentialData(text.get()));
}

/// The stored form of "a\xE9z" under the key 11 22 33 44, put together by hand.
sim::Bytes KnownBlock()
{
    constexpr std::uint32_t M = REDOZUZO_SCRAMBLE_MULTIPLIER;
    constexpr std::uint32_t Check = ((REDOZUZO_SCRAMBLE_START * M + 'a') * M + 0xE9) * M + 'z';
    return {'a' ^ 0x33,
            0xE9 ^ 0x22,
            'z' ^ 0x11,
            (Check & 0xFF) ^ 0x44,
            (Check >> 8 & 0xFF) ^ 0x33,
            (Check >> 16 & 0xFF) ^ 0x22,
            (Check >> 24) ^ 0x11,
            0x11,
            0x22,
            0x33,
            0x44};
}

TEST(Scrambling, ReadsTheStoredFormatAndNoticesDamageToAnyByte)
{
    EXPECT_STREQ(DecodeBlock(KnownBlock()).get(), "a\xE9z");
    for (std::size_t i = 0; i < KnownBlock().size(); ++i) {
        sim::Bytes damaged = KnownBlock();
        damaged[i] ^= 0x10;
        EXPECT_EQ(DecodeBlock(damaged), nullptr) << i;
    }
}

TEST(Scrambling, VariesWithAKeyThatHasNoZero)
{
    std::set<std::string> forms;
    for (std::size_t i = 0; i < 500; ++i) {
        const std::string plain(1 + i % 7, 'p');
        const CredentialText scrambled(EncodeCredentialData(plain.c_str()));
        EXPECT_EQ(CredentialText(DecodeCredentialData(scrambled.get())).get(), plain);
        forms.emplace(scrambled.get());

        std::size_t size = 0;
        const owned::Heap<std::uint8_t> block(Base64Decode(scrambled.get(), std::strlen(scrambled.get()), &size));
        ASSERT_EQ(size, plain.size() + 8);
        EXPECT_EQ(std::memchr(block.get() + size - 4, 0, 4), nullptr);
    }
    EXPECT_THAT(forms, SizeIs(500));
}

TEST(Scrambling, HasNoResultForWhatIsNotAText)
{
    EXPECT_EQ(EncodeCredentialData(nullptr), nullptr);
    EXPECT_EQ(EncodeCredentialData(""), nullptr);
    for (const char* text : {static_cast<const char*>(nullptr), "", "=", "pass word", "MTIzNDU2Nw=="})
        EXPECT_EQ(DecodeCredentialData(text), nullptr);
    FreeCredentialDataBuffer(nullptr);
}

} // namespace
