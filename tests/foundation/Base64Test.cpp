#include "foundation/Owned.h"
#include "foundation/Wire.h"
#include "support/Test.h"

#include <redozuzo/foundation/Base64.h>

#include <optional>

namespace {

using Text = std::optional<std::string>;

Text Encode(std::string_view data, const char* prefix = nullptr)
{
    const owned::Heap<char> text(Base64Encode(data.data(), data.size(), prefix));
    return text ? Text(text.get()) : std::nullopt;
}

Text Decode(std::string_view text)
{
    constexpr std::size_t Untouched = 999;
    std::size_t size = Untouched;
    const owned::Heap<unsigned char> bytes(Base64Decode(text.data(), text.size(), &size));
    if (bytes)
        return std::string(wire::AsText({bytes.get(), size}));
    EXPECT_EQ(size, Untouched);
    return std::nullopt;
}

TEST(Base64, AgreesWithThePublishedVectorsInBothDirections)
{
    const std::pair<std::string, std::string> vectors[] = {{"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"},
                                                           {{"\xFB\xFF\0", 3}, "+/8A"}};
    for (const auto& [data, text] : vectors) {
        EXPECT_EQ(Encode(data), text);
        EXPECT_EQ(Decode(text), data);
    }
    EXPECT_EQ(Encode("a:b", "Basic "), "Basic YTpi");
    EXPECT_EQ(Encode("", "Basic "), std::nullopt);
}

TEST(Base64, ToleratesLineBreaksAndAnUnfinishedGroup)
{
    for (const char* text : {"Zm9v\nYg==", "Zm\r\n9vYg=\n=\n", "Zm9v  \r\n \nYg==  "})
        EXPECT_EQ(Decode(text), "foob") << text;
    for (const char* text : {"Zm9vY", "Zm9vYmE", "Zm9vY==", "Zm9v="})
        EXPECT_EQ(Decode(text), "foo") << text;
    EXPECT_EQ(Decode("=="), "");
}

TEST(Base64, RefusesAnythingElse)
{
    for (const char* text : {"", " \r\n", "Zm 9v", " Zm9v", "Zm9v\rYg==", "Zm9v\r", "Zm9v\r \n", "Zm9v\t\n",
                             "Z===", "Zg==Zg==", "Zm8=\nA", "Zm9-", "Zm9\xC3"})
        EXPECT_EQ(Decode(text), std::nullopt) << text;
    EXPECT_EQ(Decode({"Zm9\0", 4}), std::nullopt);
}

} // namespace
