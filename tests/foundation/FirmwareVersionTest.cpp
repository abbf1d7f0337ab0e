#include "support/Test.h"

#include <redozuzo/foundation/FirmwareVersion.hpp>

namespace {

using vqsrv::FwVersion;

TEST(FirmwareVersion, ReadsEveryFormAndWritesItBack)
{
    const struct {
        const char* text;
        const char* written;
        std::uint32_t generation = 0;
    } cases[] = {
        {"U30 v2.80 (01/22/2021)", "2.80 (01/22/2021)"},
        {"v2.08 (2021.01.22)", "2.08 (01/22/2021)"},
        {"2.80 (01-22-2021)", "2.80 (01/22/2021)"},
        {"2.80_2021/11/02", "2.80 (11/02/2021)"},
        {"ZRN 5 version 2.80 (01/22/2021)", "2.80 (01/22/2021)", 5},
        {"ZRN 6 version 1.40", "1.40", 6},
        {"2.80 dec 31 2021", "2.80 (12/31/2021)"},
        {"2.80 pass 1 Jan 22 2021", "2.80.1 (01/22/2021)"},
        {"2.08 pass 12 Feb 02 2021", "2.08.12 (02/02/2021)"},
        {"2.80 pass 123 Mar 22 2021", "2.80.123 (03/22/2021)"},
        {"2021-01-22", "01/22/2021"},
        {"Jan 22 2021", "01/22/2021"},
        {"01.22.2021", "1.22.2021"},
        {"0x1A", "1A"},
        {"v0X0a", "0A"},
        {"123", "0123"},
        {"VER beef", "BEEF"},
        {"2.5", "2.05"},
        {"Version 1.2.3", "1.2.3"},
        {"10.2.3.4 beta", "10.2.3.4"},
    };
    for (const auto& [text, written, generation] : cases) {
        FwVersion version;
        EXPECT_TRUE(version.Parse(text)) << text;
        EXPECT_EQ(version.ToString(), written) << text;
        EXPECT_EQ(version.generation, generation) << text;
    }
    EXPECT_EQ(FwVersion(L"2.80 Jan 22 2021").ToString(), "2.80 (01/22/2021)");
}

TEST(FirmwareVersion, ATextThatIsNotUnderstoodGivesTheEmptyValue)
{
    for (const char* text :
         {"", "1", "12345", "0x", "0x1G", "Version", "2021/01-22", "Foo 22 2021", "2.80 (01/22-2021)",
          "2.80 pass 1 Foo 22 2021", "%n%n.%s", static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(FwVersion("1.2 Jan 22 2021").Parse(text)) << text;
        EXPECT_EQ(FwVersion(text).ToString(), "Unknown") << text;
    }
    EXPECT_FALSE(FwVersion().Parse(L"1.2\xd800"));
    EXPECT_EQ(FwVersion::NullVersion.format, FwVersion::DefaultMajorMinorFormat);
}

TEST(FirmwareVersion, OnlyADateInParenthesesOrAfterAPassMustBeReadable)
{
    const struct {
        const char* text;
        bool understood;
        const char* written;
    } cases[] = {
        {"2.80_abcdefghij", true, "2.80"},
        {"2.80_2021-11-02", true, "2.80 (11/02/2021)"},
        {"2.80 Foo 22 2021", true, "2.80"},
        {"2.80 Sep 05 2021", true, "2.80 (09/05/2021)"},
        {"2.80 (abcdefghij)", false, "Unknown"},
        {"2.80 (2021-11-02)", true, "2.80 (11/02/2021)"},
        {"ZRN 5 version 2.80 (abcdefghij)", false, "Unknown"},
        {"2.80 pass 1 Foo 22 2021", false, "Unknown"},
    };
    for (const auto& [text, understood, written] : cases) {
        FwVersion version("1.2 Jan 22 2021");
        EXPECT_EQ(version.Parse(text), understood) << text;
        EXPECT_EQ(version.ToString(), written) << text;
    }
}

TEST(FirmwareVersion, ParsingReplacesTheValueButKeepsTheCallersFormat)
{
    FwVersion version("2.80 (01/22/2021)");
    version.format = "%d-%d-%d";
    vqstl::CStrA text = "Version  1.2.3";

    ASSERT_TRUE(version.ParseString(text));
    EXPECT_EQ(text, "1.2.3");
    EXPECT_EQ(version.ToString(), "1-2-3");
    EXPECT_FALSE(version.hasBuild);
}

TEST(FirmwareVersion, ComparesWhatBothSidesHave)
{
    const struct {
        const char* a;
        const char* b;
        int difference;
    } cases[] = {
        {"2.80", "2.83", -3},
        {"3.00", "2.99", 1},
        {"1.2.3", "1.2.5", -2},
        {"1.2.3", "1.2", 0},
        {"1.2.3.9", "1.2.3.4", 5},
        {"1.2.3.9", "1.2.3", 0},
        {"2.80 pass 9 Jan 22 2021", "2.80 pass 2 Jan 22 2022", 7},
        {"ZRN 5 version 2.80", "ZRN 6 version 1.40", -1},
        {"ZRN 5 version 2.80", "2.80", 0},
        {"0x1A", "0x10", 10},
        {"0x1A", "0x100", 26},
        {"0x101", "0x100", 1},
        {"2.80 (01/22/2021)", "2.80", 0},
        {"2.80 (01/22/2021)", "2.80 (12/31/2019)", 2},
        {"2021-03-01", "2021-01-22", 2},
        {"2021-01-20", "2021-01-22", -2},
    };
    for (const auto& [a, b, difference] : cases) {
        EXPECT_EQ(FwVersion::Compare(FwVersion(a), FwVersion(b)), difference) << a << " with " << b;
        EXPECT_EQ(FwVersion::Compare(FwVersion(b), FwVersion(a)), -difference) << b << " with " << a;
    }
}

TEST(FirmwareVersion, TheDateComesFirstOnlyWhenBothAskForIt)
{
    FwVersion higher("2.80 (01/22/2020)");
    FwVersion later("1.10 (01/22/2021)");
    higher.compareDateFirst = true;
    EXPECT_GT(FwVersion::Compare(higher, later), 0);
    later.compareDateFirst = true;
    EXPECT_LT(FwVersion::Compare(higher, later), 0);
}

TEST(FirmwareVersion, PacksADateIntoASysRomIndex)
{
    for (const auto& [date, index] : {std::pair{"01/02/1992", 0x0022}, {"12/31/2119", 0xFF9F}}) {
        FwVersion version;
        version.SetDateFromSysRomIndex(static_cast<std::uint16_t>(index));
        EXPECT_EQ(version.ToString(), date);
        EXPECT_EQ(FwVersion(date).GetSysRomIndex(), index);
    }
}

} // namespace
