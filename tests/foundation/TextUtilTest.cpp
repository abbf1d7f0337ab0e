#include "support/Test.h"

#include <redozuzo/foundation/Guid.hpp>
#include <redozuzo/foundation/TextUtil.hpp>

namespace {

TEST(Guid, IsWrittenFromLittleEndianBytesAtAnyAddress)
{
    const sim::Bytes bytes = test::FromHex("ff"
                                           "0d0c0b0a"
                                           "0201"
                                           "f403"
                                           "05e60708090a0bcc");
    const auto& guid = *reinterpret_cast<const _GUID*>(&bytes[1]);

    EXPECT_EQ(vqsrv::GUIDtoCStrA(guid, false), "0a0b0c0d-0102-03f4-05e6-0708090a0bcc");
    EXPECT_EQ(vqsrv::GUIDtoCStrA(guid, true), "{0a0b0c0d-0102-03f4-05e6-0708090a0bcc}");
    EXPECT_STREQ(vqsrv::GUIDtoCStrW(guid, true).c_str(), L"{0a0b0c0d-0102-03f4-05e6-0708090a0bcc}");

    char narrow[] = "......";
    wchar_t wide[] = L"......";
    EXPECT_STREQ(vqsrv::GUIDtoStringW(guid, wide, 0, true), L"......");
    EXPECT_STREQ(vqsrv::GUIDtoStringA(guid, narrow, 5, true), "{0a0");
    EXPECT_STREQ(vqsrv::GUIDtoStringW(guid, wide, 5, true), L"{0a0");
}

TEST(HexDump, CountsOffsetsFromTheStartInTheFormatGiven)
{
    const char data[] = "0123456789abcdef\x01Z";
    EXPECT_THAT(vqsrv::HexDump(data, 18, 0xFFF8),
                ElementsAre("FFF8:  30 31 32 33 34 35 36 37-38 39 61 62 63 64 65 66  0123456789abcdef",
                            "10008:  01 5A                                            .Z              "));
    EXPECT_TRUE(vqsrv::HexDump(data, 1, 1ULL << 40, "%llu>")[0].view().starts_with("1099511627776> 30"));
    EXPECT_TRUE(vqsrv::HexDump(data, 1, 1, "%040llu")[0].view().starts_with(std::string(31, '0') + " 30"));
    EXPECT_THAT(vqsrv::HexDump(data, -1), IsEmpty());
}

TEST(Utf8, IsDecodedWhateverTheLocaleAndBadBytesAreReplaced)
{
    const std::pair<const char*, const wchar_t*> cases[] = {
        {nullptr, L""},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\x91z", L"a\u00E9\u20AC\U0001F511z"},
        {"\x80z", L"\uFFFDz"},
        {"\xC3z", L"\uFFFDz"},
        {"z\xE2\x82", L"z\uFFFD\uFFFD"},
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                     // "/" in a longer form than it needs
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond the last code point
    };
    for (const auto& [narrow, wide] : cases)
        EXPECT_STREQ(vqsrv::UTF8toCStrW(narrow).c_str(), wide);
}

} // namespace
