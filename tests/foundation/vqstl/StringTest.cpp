#include "support/Test.h"

#include <clocale>
#include <cstdlib>

using vqstl::CStrA;
using vqstl::CStrW;

TEST(String, LinksToAConstantTextUntilItChanges)
{
    const char* const literal = "fifteen letters";
    CStrA text(literal);
    EXPECT_EQ(text.c_str(), literal);
    EXPECT_EQ(text.capacity(), 0U);
    EXPECT_NE(CStrA(text).c_str(), literal);

    text += '!';
    EXPECT_EQ(text, "fifteen letters!");
    EXPECT_EQ(text.capacity(), 31U);

    const CStrA moved = std::move(text);
    EXPECT_EQ(moved.capacity(), 31U);
    EXPECT_STREQ(text.c_str(), "");

    char writable[] = "abc";
    const CStrA copy(writable);
    writable[0] = 'x';
    EXPECT_EQ(copy, "abc");
}

TEST(String, GrowsInStepsThenInPowersOfTwoUnlessExact)
{
    const std::pair<std::size_t, std::size_t> growth[] = {{14, 15}, {15, 31},  {46, 47},
                                                          {62, 63}, {63, 127}, {127, 255}};
    for (const auto& [length, capacity] : growth) {
        CStrA text;
        text.resize(length);
        EXPECT_EQ(text.capacity(), capacity) << length;
    }

    const std::string hundred(100, 'x');
    CStrA text;
    text.assign(hundred.data(), hundred.size());
    EXPECT_EQ(text.capacity(), 100U);
    EXPECT_EQ(CStrA(text).capacity(), 127U);
    EXPECT_EQ((text + "yz").capacity(), 102U);
    EXPECT_EQ(CStrW(std::size_t{3}).capacity(), 7U);
    text.clear();
    EXPECT_EQ(text.capacity(), 0U);
}

TEST(String, RefusesLengthsBeyondItsArithmeticAndStaysAsItWas)
{
    CStrA text("abc");
    for (const std::size_t length : {std::size_t{0x7fffffff}, std::size_t{0x100000004}, SIZE_MAX}) {
        EXPECT_THROW(text.resize(length), std::bad_alloc);
        EXPECT_THROW(text.append("x", length), std::bad_alloc);
    }
    EXPECT_THROW(CStrW().reserve(0x40000000), std::bad_alloc);
    EXPECT_EQ(text, "abc");
}

TEST(String, TakesItsOwnContentsAsAnArgument)
{
    std::string expected = "0123456789";
    CStrA text{std::string_view(expected)};
    for (int i = 0; i < 14; ++i) {
        text.append(text);
        expected += expected;
    }
    EXPECT_TRUE(text.view() == expected);

    text._assign(text.data() + 2, 5);
    EXPECT_EQ(text, "23456");
    text = text.c_str() + 1;
    EXPECT_EQ(text, "3456");
    text.sprintf("<%s|%s>", text.c_str(), text.c_str());
    EXPECT_EQ(text, "<3456|3456>");
    text.Replace("|", text.c_str());
    EXPECT_EQ(text, "<3456<3456|3456>3456>");
}

TEST(String, Compares)
{
    const char* const abc = "abc";
    EXPECT_EQ(CStrA::compare(abc, abc + 2, abc, abc + 3), -1);
    EXPECT_EQ(CStrA("ABC").comparei("abc"), 0);
    EXPECT_GT(CStrA("b").comparei("Abc"), 0);
    EXPECT_TRUE(CStrA("ABC").Equals("abc", true));
    EXPECT_FALSE(CStrA("ABC").Equals("abc", false));
    EXPECT_TRUE(CStrA("ab") < CStrA("b"));
    EXPECT_TRUE(CStrA() == static_cast<const char*>(nullptr));
    EXPECT_FALSE(CStrA(std::string_view("a\0b", 3)) == "a");
}

TEST(String, Searches)
{
    const CStrA text("abcabcd");
    EXPECT_EQ(text.find('b', 2), 4U);
    EXPECT_EQ(text.find("bcd", 0, 3), 4U);
    EXPECT_EQ(text.find_first_of("dc", 3), 5U);
    EXPECT_EQ(text.find_last_of('a'), 3U);
    EXPECT_EQ(text.find_last_of("bc", 3, 2), 2U);
    for (const std::size_t miss : {text.find('a', 99), text.find("a", 7, 1), text.find(nullptr, 0, 1),
                                   text.find("", 0, 0), text.find("de", 0, 2), CStrA().find_last_of('a')})
        EXPECT_EQ(miss, 0x7fffffffU);
}

TEST(String, Edits)
{
    EXPECT_EQ(CStrA("abcdef").erase(1, 2), "adef");
    EXPECT_EQ(CStrA("abcdef").erase(4, 99).erase(99, 1), "abcd");
    EXPECT_EQ(CStrA(CStrA("abcdef"), 4, 99), "ef");
    EXPECT_EQ(CStrA(CStrA("abc"), 9, 1), "");
    EXPECT_EQ(CStrA("abc").Left(2) + CStrA("abc").Left(-1), "ab");
    EXPECT_EQ(CStrA(std::string_view("\tx y\n\0", 6)).Trim(), "x y");
    EXPECT_EQ(CStrA("   ").TrimRight(), "");
    EXPECT_EQ(CStrA("a1\xE9z").Upper(), "A1\xE9Z");

    CStrA text("aaa");
    EXPECT_EQ(text.Replace("a", "aa"), 3U);
    EXPECT_EQ(text.Replace("", "x"), 0U);
    EXPECT_EQ(text, "aaaaaa");
    EXPECT_EQ(text.Replace("aaaa", ""), 1U);
    EXPECT_EQ(text, "aa");
}

TEST(String, FormatsOutputOfAnyLength)
{
    CStrA text(std::size_t{15});
    for (const std::size_t length : {std::size_t{31}, std::size_t{32}, std::size_t{5000}, std::size_t{0}}) {
        const std::string argument(length, 'x');
        EXPECT_EQ(text.sprintf("%s", argument.c_str()), static_cast<int>(length));
        EXPECT_EQ(text.view(), argument);
    }
    EXPECT_EQ(CStrA::Format("%d", 1).AppendFormat("-%02X", 10U) + vqstl::WUFormatA("%c", '!'), "1-0A!");
}

TEST(String, ConvertsBetweenNarrowAndWide)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    CStrA narrow;
    CStrW wide;
    EXPECT_EQ(narrow = L"gr\u00FCn", "gr\xC3\xBCn");
    EXPECT_TRUE((wide = "gr\xC3\xBCn") == L"gr\u00FCn");
    EXPECT_TRUE("a" + wide == L"agr\u00FCn");
    narrow.assign(L"abcdef", 2);
    EXPECT_EQ(narrow, "ab");

    EXPECT_TRUE((wide = "\xFF") == L"mbstowcs failure!");
    EXPECT_EQ(narrow = L"\xD800", "wcstombs failure!");
}

TEST(String, LoadsAnEnvironmentVariableOnlyIfItExists)
{
    CStrA text("old");
    EXPECT_FALSE(text.LoadEnvironmentVariable("REDOZUZO_TEST_VALUE"));
    EXPECT_EQ(text, "old");
    ::setenv("REDOZUZO_TEST_VALUE", "new", 1);
    EXPECT_TRUE(text.LoadEnvironmentVariable("REDOZUZO_TEST_VALUE"));
    EXPECT_EQ(text, "new");
}
