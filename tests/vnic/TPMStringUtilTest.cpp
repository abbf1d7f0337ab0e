/*
 * Pins down the edge cases of the TPMStringUtil helpers, which are called directly and share no
 * state: number parsing, masking, conversions between bytes and strings, line breaks and
 * hexadecimal output.
 */
#include <redozuzo/vnic/TPMStringUtil.hpp>

#include "support/Test.h"

#include <climits>

namespace {

using Util = Zarn::VNIC::TPMStringUtil;

TEST(TPMStringUtil, SafeStoiTakesOnlyAWholeNumberThatFits)
{
    // Leading blanks and a plus sign are accepted, and "010" is decimal 10, not octal 8.
    for (const auto& [text, expected] :
         {std::pair{"443", 443}, {" +010", 10}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}}) {
        int number = 7;
        EXPECT_EQ(Util::SafeStoi(text, number), 0) << text;
        EXPECT_EQ(number, expected);
    }
    // The last two are 2^32 + 443 and 2^64 + 443, which would pass as 443 if the conversion
    // wrapped. On failure the output keeps its old value, 7.
    for (const char* text :
         {"", " ", "-", "x", "44x", "44 ", "0x10", "2147483648", "-2147483649", "4294967739", "18446744073709552059"}) {
        int number = 7;
        EXPECT_NE(Util::SafeStoi(text, number), 0) << text;
        EXPECT_EQ(number, 7);
    }
}

TEST(TPMStringUtil, MaskStringKeepsTheEnd)
{
    EXPECT_EQ(Util::MaskString("abcdef", 4), "cdef");
    EXPECT_EQ(Util::MaskString("abc", 4), "abc");
    EXPECT_EQ(Util::MaskString("abc", 0), "");
    EXPECT_EQ(Util::MaskString("abc", -1), "");
}

TEST(TPMStringUtil, ConversionsKeepEveryByte)
{
    const sim::Bytes bytes{0x00, 0x41, 0x00, 0xFF};
    EXPECT_EQ(Util::CStrAToVector(Util::VectorToCStrA(bytes)), bytes);
    // Byte 0xFF must widen to 0xFF without sign extension. The way back keeps the low byte only,
    // so 0x20AC becomes 0xAC.
    EXPECT_EQ(Util::VectorToWideString(bytes).view(), std::wstring_view(L"\0A\0\xFF", 4));
    EXPECT_THAT(Util::WideStringToVector(L"A\u20AC"), ElementsAre(0x41, 0xAC));
    // Unlike a vector, a std::string is cut at its first zero byte.
    EXPECT_EQ(Util::StringToCStrA(std::string("ab\0c", 4)), "ab");
    EXPECT_EQ(Util::GetCStrWZerosString(3).view(), L"000");
}

TEST(TPMStringUtil, BreaksLinesBetweenBytesOnly)
{
    const std::string line(64, 'a');
    for (const std::string& expected :
         {std::string(), line, line + "\na", line + '\n' + line, line + '\n' + line + "\na"}) {
        // Rebuilds the input from the expected text by dropping the newlines: 64 bytes get none,
        // 65 and 128 get one, 129 get two.
        sim::Bytes bytes(static_cast<std::size_t>(std::count(expected.begin(), expected.end(), 'a')), 'a');
        Util::InsertNewLineAfterEvery64Chars(bytes);
        EXPECT_EQ(sim::ToText(bytes), expected);
    }
}

TEST(TPMStringUtil, WritesUpperCaseHexadecimal)
{
    // The eight bytes of the last field are split after the second: 0FA0, then the other six.
    // Leading zeros are kept.
    const _GUID guid{0x0A1B2C3D, 0x00EF, 0xABCD, {0x0F, 0xA0, 1, 2, 3, 4, 5, 0xFE}};
    vqstl::CStrA text = "left over";
    Util::ConvertGUIDToCStrA(&guid, text);
    EXPECT_EQ(text, "0A1B2C3D-00EF-ABCD-0FA0-0102030405FE");

    const test::Log log;
    Util::PrintHex({0x00, 0x0A, 0xFF});
    EXPECT_THAT(log.Text(), testing::EndsWith(" 000AFF\n"));
}

} // namespace
