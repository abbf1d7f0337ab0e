#include <redozuzo/foundation/FirmwareVersion.hpp>

#include <initializer_list>

namespace vqsrv {
namespace {

constexpr std::uint32_t SysRomEpoch = 1992;

/// The first of some differences that is not 0.
int Deciding(std::initializer_list<std::uint32_t> differences)
{
    for (const std::uint32_t difference : differences) {
        if (difference != 0)
            return static_cast<int>(difference);
    }
    return 0;
}

bool IsDotted(const FwVersion& version)
{
    return version.major != 0 || version.minor != 0;
}

vqstl::CStrA FormatDotted(const FwVersion& version)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return vqstl::CStrA::Format(version.format, static_cast<int>(version.major), static_cast<int>(version.minor),
                                static_cast<int>(version.build), static_cast<int>(version.revision));
#pragma GCC diagnostic pop
}

vqstl::CStrA FormatNumbers(const FwVersion& version)
{
    if (IsDotted(version))
        return FormatDotted(version);
    if (version.versionByte != 0)
        return vqstl::CStrA::Format("%02X", version.versionByte);
    if (version.versionWord != 0)
        return vqstl::CStrA::Format("%04X", version.versionWord);
    return {};
}

} // namespace

const char* const FwVersion::DefaultMajorMinorFormat = "%d.%02d";
const FwVersion FwVersion::NullVersion;

void FwVersion::ClearVersion()
{
    versionByte = versionWord = generation = major = minor = build = revision = 0;
}

void FwVersion::SetDateFromSysRomIndex(std::uint16_t index)
{
    const std::uint32_t bits = index;
    year = (bits >> 9) + SysRomEpoch;
    month = (bits >> 5) & 15;
    day = bits & 31;
}

std::uint16_t FwVersion::GetSysRomIndex() const
{
    return static_cast<std::uint16_t>((year - SysRomEpoch) << 9 | month << 5 | day);
}

int FwVersion::CompareVersion(const FwVersion& a, const FwVersion& b)
{
    if (!IsDotted(a) && !IsDotted(b)) {
        const bool byByte = a.versionByte != 0 || b.versionByte != 0;
        return static_cast<int>(byByte ? a.versionByte - b.versionByte : a.versionWord - b.versionWord);
    }
    return Deciding({
        a.generation != 0 && b.generation != 0 ? a.generation - b.generation : 0,
        a.major - b.major,
        a.minor - b.minor,
        a.hasBuild && b.hasBuild ? a.build - b.build : 0,
        a.hasRevision && b.hasRevision ? a.revision - b.revision : 0,
    });
}

int FwVersion::CompareDate(const FwVersion& a, const FwVersion& b)
{
    return a.year != 0 && b.year != 0 ? Deciding({a.year - b.year, a.month - b.month, a.day - b.day}) : 0;
}

int FwVersion::Compare(const FwVersion& a, const FwVersion& b)
{
    const int byVersion = CompareVersion(a, b);
    const int byDate = CompareDate(a, b);
    if (a.compareDateFirst && b.compareDateFirst)
        return byDate != 0 ? byDate : byVersion;
    return byVersion != 0 ? byVersion : byDate;
}

vqstl::CStrA FwVersion::ToString() const
{
    vqstl::CStrA numbers = FormatNumbers(*this);
    if (year == 0)
        return numbers.empty() ? "Unknown" : numbers;
    vqstl::CStrA date = vqstl::CStrA::Format("%02u/%02u/%04u", month, day, year);
    return numbers.empty() ? date : numbers + " (" + date + ")";
}

} // namespace vqsrv
