#include <redozuzo/foundation/FirmwareVersion.hpp>

#include "foundation/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string>

namespace vqsrv {
namespace {

// Most forms have fixed columns, and are written here as shapes with one mark for each character:
//
//     ~          anything
//     A, X       a letter, a letter or digit
//     9          a digit
//     G J N B    a digit of the generation, major, minor or build number
//     Y M D      a digit with which the year, month or day begins
//
// Any other character stands for itself.

struct FixedForm {
    std::string_view shape;
    std::size_t dateAt;
    std::size_t dateLength;
    bool dateMustBeRead = true; ///< or a date that can't be read is left out, and the numbers stand
};

constexpr std::array FixedForms{
    FixedForm{"J.NN (~~~~~~~~~~)", 6, 10},
    FixedForm{"J.NN_~~~~~~~~~~", 5, 10, false},
    FixedForm{"~~~ G ~~~~~~~ J.NN (~~~~~~~~~~)", 20, 10},
    FixedForm{"~~~ G ~~~~~~~ J.NN", 0, 0},
    FixedForm{"J.NN AAA ~~ ~~~~", 5, 11, false},
    FixedForm{"J.NN pass B~~~~ ~~ ~~~~", 12, 11},
    FixedForm{"J.NN pass BB~~~~ ~~ ~~~~", 13, 11},
    FixedForm{"J.NN pass BBB~~~~ ~~ ~~~~", 14, 11},
};

constexpr std::string_view BehindProductName = "AXX v~.~~~(~~~~~~~~~~)";
constexpr std::string_view BehindV = "v~.~~~(~~~~~~~~~~)";

constexpr std::array<std::string_view, 5> NumericDates{"Y~9~.M~.D~", "Y~9~/M~/D~", "Y~9~-M~-D~", "M~/D~/Y~9~",
                                                       "M~-D~-Y~9~"};
constexpr std::string_view NamedMonthDate = "~~~ D~ Y~9~";
constexpr std::array<std::string_view, 12> MonthNames{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool Fits(char c, char mark)
{
    if (mark == 'A' || mark == 'X')
        return text::IsLetter(c) || (mark == 'X' && text::IsDigit(c));
    if (text::Contains("9GJNBYMD", {&mark, 1}))
        return text::IsDigit(c);
    return mark == '~' || c == mark;
}

bool HasShape(std::string_view text, std::string_view shape)
{
    return std::ranges::equal(text, shape, Fits);
}

/// The digits from the first column with this mark on; 0 when the shape has no such column.
std::uint32_t NumberAt(std::string_view digits, std::string_view shape, char mark)
{
    digits.remove_prefix(std::min(shape.find(mark), digits.size()));
    std::uint32_t number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

/// The same, reading no further than the last column with this mark.
std::uint32_t NumberIn(std::string_view digits, std::string_view shape, char mark)
{
    return NumberAt(digits.substr(0, shape.rfind(mark) + 1), shape, mark);
}

/// 1 to 12 for the name with which the text begins, or 0.
std::uint32_t NamedMonth(std::string_view date)
{
    for (std::uint32_t month = 1; month <= MonthNames.size(); ++month) {
        if (text::StartsWithNoCase(date, MonthNames[month - 1]))
            return month;
    }
    return 0;
}

bool ReadDate(FwVersion& version, std::string_view date)
{
    const auto take = [&](std::string_view shape, std::uint32_t month) {
        version.year = NumberAt(date, shape, 'Y');
        version.month = month;
        version.day = NumberAt(date, shape, 'D');
        return true;
    };

    version.ClearDate();
    for (const std::string_view shape : NumericDates) {
        if (HasShape(date, shape))
            return take(shape, NumberAt(date, shape, 'M'));
    }
    const std::uint32_t month = HasShape(date, NamedMonthDate) ? NamedMonth(date) : 0;
    return month != 0 && take(NamedMonthDate, month);
}

bool ReadFixedForm(FwVersion& version, std::string_view text, const FixedForm& form)
{
    if (form.dateLength != 0 && !ReadDate(version, text.substr(form.dateAt, form.dateLength)) && form.dateMustBeRead)
        return false;
    version.generation = NumberIn(text, form.shape, 'G');
    version.major = NumberIn(text, form.shape, 'J');
    version.minor = NumberIn(text, form.shape, 'N');
    version.build = NumberIn(text, form.shape, 'B');
    if (text::Contains(form.shape, "B") && version.format == FwVersion::DefaultMajorMinorFormat) {
        version.hasBuild = true;
        version.format = "%d.%02d.%d";
    }
    return true;
}

void DropPrefixOfFixedForm(vqstl::CStrA& text)
{
    for (const std::string_view shape : {BehindProductName, BehindV}) {
        if (HasShape(text, shape))
            text.erase(0, shape.find('v') + 1);
    }
}

void DropWordVersion(vqstl::CStrA& version)
{
    if (!text::StartsWithNoCase(version, "V"))
        return;
    for (const std::string_view word : {"VERSION", "VER", "V"}) {
        if (text::StartsWithNoCase(version, word))
            version.erase(0, word.size());
    }
    version.TrimLeft();
}

bool ReadNumbers(FwVersion& version, const vqstl::CStrA& numbers)
{
    const std::string_view digits = numbers.view().substr(text::StartsWithNoCase(numbers, "0x") ? 2 : 0);
    if (digits.size() < 2 || digits.size() > 4 || !std::ranges::all_of(digits, text::IsHexDigit))
        return version.SetVersion(numbers.c_str());
    const std::string hex(digits);
    return hex.size() == 2 ? version.SetVersionByte(hex.c_str()) : version.SetVersionWord(hex.c_str());
}

} // namespace

FwVersion::FwVersion(const char* text)
{
    if (!Parse(text))
        Clear();
}

FwVersion::FwVersion(const wchar_t* text)
{
    if (!Parse(text))
        Clear();
}

bool FwVersion::Parse(const char* text)
{
    vqstl::CStrA copy(text);
    return ParseString(copy);
}

bool FwVersion::Parse(const wchar_t* text)
{
    vqstl::CStrA narrow;
    narrow = text;
    return ParseString(narrow);
}

bool FwVersion::ParseString(vqstl::CStrA& text)
{
    ClearVersion();
    ClearDate();

    DropPrefixOfFixedForm(text);
    for (const FixedForm& form : FixedForms) {
        if (HasShape(text, form.shape))
            return ReadFixedForm(*this, text, form);
    }
    if (ReadDate(*this, text))
        return true;
    DropWordVersion(text);
    return ReadNumbers(*this, text);
}

bool FwVersion::SetVersion(const char* text)
{
    ClearVersion();
    std::array<int, 4> numbers{};
    const int count =
        std::sscanf(text::OrEmpty(text), "%d.%d.%d.%d", &numbers[0], &numbers[1], &numbers[2], &numbers[3]);
    if (count < 2)
        return false;

    major = static_cast<std::uint32_t>(numbers[0]);
    minor = static_cast<std::uint32_t>(numbers[1]);
    build = static_cast<std::uint32_t>(numbers[2]);
    revision = static_cast<std::uint32_t>(numbers[3]);
    if (format == DefaultMajorMinorFormat) {
        hasBuild = count >= 3;
        hasRevision = count == 4;
        if (hasBuild)
            format = hasRevision ? "%d.%d.%d.%d" : "%d.%d.%d";
    }
    return true;
}

bool FwVersion::SetVersionByte(const char* text)
{
    ClearVersion();
    return std::sscanf(text::OrEmpty(text), "%x", &versionByte) == 1;
}

bool FwVersion::SetVersionWord(const char* text)
{
    ClearVersion();
    return std::sscanf(text::OrEmpty(text), "%x", &versionWord) == 1;
}

bool FwVersion::SetDate(const char* text)
{
    return ReadDate(*this, text::OrEmpty(text));
}

} // namespace vqsrv
