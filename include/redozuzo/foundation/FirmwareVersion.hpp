// Firmware versions, in the many forms in which a server's components write them.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstdint>

namespace vqsrv {

/// A version with an optional release date. It is a plain value; a null text counts as empty. These are understood:
///
///     2.80    1.2.3    1.2.3.4    Version 1.2    v1.2         dotted numbers
///     1A    0x1A    123    0x1A2B                             a hexadecimal byte or word
///     2021-01-22    01/22/2021    Jan 22 2021                 a date alone
///     2.80 (01/22/2021)    2.80_01-22-2021    2.80 Jan 22 2021
///     v2.80 (01/22/2021)    U30 v2.80 (01/22/2021)            behind a product's three-character name
///     ZRN 5 version 2.80    ZRN 5 version 2.80 (01/22/2021)   with a generation
///     2.80 pass 12 Jan 22 2021                                a pass, which becomes the build number
///
/// A date that can't be read fails the text, except in the forms 2.80_01-22-2021 and 2.80 Jan 22 2021, whose numbers
/// stand without it.
class REDOZUZO_API FwVersion {
public:
    /// "%d.%02d". A value has the default format while its `format` is this very pointer.
    static const char* const DefaultMajorMinorFormat;

    /// The empty value.
    static const FwVersion NullVersion;

    FwVersion() = default;

    /// A text that is not understood gives the empty value.
    explicit FwVersion(const char* text);
    explicit FwVersion(const wchar_t* text);

    void Clear() { *this = FwVersion(); }

    /// Zeroes the seven version numbers; the flags and the format stay.
    void ClearVersion();
    void ClearDate() { year = month = day = 0; }

    /// Replace version and date; false when the text is not understood. Only a value with the default format takes
    /// its format, hasBuild and hasRevision from the text.
    bool Parse(const char* text);
    bool Parse(const wchar_t* text);

    /// The same, removing from the text the prefixes that it passes over.
    bool ParseString(vqstl::CStrA& text);

    /// Replaces the version with two to four dotted numbers; what follows them is ignored.
    bool SetVersion(const char* text);

    /// Replace the version with one hexadecimal number.
    bool SetVersionByte(const char* text);
    bool SetVersionWord(const char* text);

    /// Replaces the date with a date alone, or clears it and gives false. Month and day are not checked for range.
    bool SetDate(const char* text);

    /// The date in 16 bits: seven for the years since 1992, four for the month, five for the day.
    void SetDateFromSysRomIndex(std::uint16_t index);
    std::uint16_t GetSysRomIndex() const;

    /// Negative, 0 or positive as `a` is lower than, equal to or higher than `b`. A generation, build, revision or
    /// date counts only when both have one. Compare takes the version first, unless both ask for the date first.
    static int CompareVersion(const FwVersion& a, const FwVersion& b);
    static int CompareDate(const FwVersion& a, const FwVersion& b);
    static int Compare(const FwVersion& a, const FwVersion& b);

    /// "2.80 (01/22/2021)", either half alone, or "Unknown".
    vqstl::CStrA ToString() const;

    std::uint32_t versionByte = 0;
    std::uint32_t versionWord = 0;
    std::uint32_t generation = 0;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::uint32_t revision = 0;
    std::uint32_t year = 0; ///< 0 for no date
    std::uint32_t month = 0;
    std::uint32_t day = 0;
    bool hasBuild = false;
    bool hasRevision = false;
    bool compareDateFirst = false;

    /// Given to printf with major, minor, build and revision as int. Not owned, and never to be taken from input.
    const char* format = DefaultMajorMinorFormat;
};

} // namespace vqsrv
