// One packaging run: its settings, its list of files and their headers.

#include <redozuzo/commands/HealthLog.h>

#include "commands/scripting/HealthLogFile.h"
#include "foundation/Trace.h"

#include <redozuzo/foundation/vqstl/string.hpp>

#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace healthlog;

namespace {

constexpr int Packed = 0;
constexpr int LeftOut = 1;

struct Date {
    std::uint16_t year;
    std::uint8_t month;
    std::uint8_t day;
};

namespace DateField {
constexpr wire::U16 Year{0};
constexpr wire::U8 Month{2};
constexpr wire::U8 Day{3};
} // namespace DateField

struct ListedFile {
    std::string name;
    std::uint32_t options;
    std::uint32_t size;
};

vqstl::CStrA s_DataDirectory;
vqstl::CStrA s_PackagePath;
float s_FirmwareVersion = 0;
std::vector<ListedFile> s_Files;
Date MinDate;
Date MaxDate;
std::uint32_t gnfileoptions = 0;

/// The options of a file that is listed for its name alone.
std::optional<std::uint32_t> OptionsByName(std::string_view name)
{
    if (text::EndsWithNoCase(name, ".zbb"))
        return Option::Valid | Option::Compressed;
    if (text::EndsWithNoCase(name, ".bb"))
        return Option::Valid;
    if (text::StartsWithNoCase(name, "pkg_") || text::EndsWithNoCase(name, ".pkg"))
        return Option::Valid | Option::Package;
    return std::nullopt;
}

struct Identity {
    std::uint32_t number;
    std::uint32_t options;
};

Identity IdentityOf(std::string_view name)
{
    constexpr std::size_t MaxDigits = 7;

    if (text::Contains(name, "zarn_boot_support"))
        return {0xEEEEEEEE, Option::ZarnBootSupport};
    if (text::Contains(name, "sys_boot_support"))
        return {0xEEEEEEED, Option::SystemBootSupport};
    std::uint32_t number = 0;
    std::from_chars(name.data(), name.data() + std::min(name.size(), MaxDigits), number);
    return {number, 0};
}

void WriteDate(wire::Writer field, Date date)
{
    field.Set(DateField::Year, date.year);
    field.Set(DateField::Month, date.month);
    field.Set(DateField::Day, date.day);
}

Header MakeHeader(std::string_view name, std::uint32_t options, std::uint32_t size)
{
    const Identity identity = IdentityOf(name);
    Header bytes{};
    const wire::Writer header(bytes);
    header.Set(pkgHeader::Signature, wire::AsBytes(s_FirmwareVersion >= 2.0F ? NewSignature : OldSignature));
    header.Set(pkgHeader::Version, FormatVersion);
    header.Set(pkgHeader::Source, SourceId);
    header.Set(pkgHeader::FileSize, size);
    header.Set(pkgHeader::Options, options | identity.options);
    header.Set(pkgHeader::Name, wire::AsBytes(name.substr(0, pkgHeader::Name.size)));
    WriteDate(header.At(pkgHeader::MinDate), MinDate);
    WriteDate(header.At(pkgHeader::MaxDate), MaxDate);
    header.Set(pkgHeader::FileNumber, identity.number);
    header.Set(pkgHeader::Checksum, getPKGChksum(bytes.data()));
    return bytes;
}

/// Names come from the processor's partition, and must not reach the host's own files.
bool LeavesDirectory(const char* name)
{
    return text::Contains(vqstl::CStrA::Format("/%s/", name), "/../");
}

} // namespace

void updatezarnversion(float version)
{
    s_FirmwareVersion = version;
    s_Files.clear();
    gnfileoptions = 0;
}

void setBBdatapath(const char* path)
{
    s_DataDirectory = path;
}

void setDKLFilepath(const char* path)
{
    s_PackagePath = path;
}

void updateMinDate(uint16_t year, uint8_t month, uint8_t day)
{
    MinDate = {year, month, day};
}

void updateMaxDate(uint16_t year, uint8_t month, uint8_t day)
{
    MaxDate = {year, month, day};
}

void updatenfileoptions()
{
    gnfileoptions = Option::Valid | Option::Configured;
}

void createnfileoptions()
{
    gnfileoptions = 0;
}

void gendatlisting(const char* name, int flag, uint32_t size)
{
    const std::uint32_t defaults = std::exchange(gnfileoptions, 0);
    const auto options = OptionsByName(text::OrEmpty(name));
    if (options || (flag & 0xFF) != 0)
        s_Files.push_back({text::OrEmpty(name), options.value_or(defaults) | Option::Listed, size});
}

int createDKLLogFile_Q9()
{
    int result = Packed;
    for (const ListedFile& file : s_Files) {
        if (packageAndCopy_Q9(file.name.c_str(), file.options, file.size) != Packed)
            result = LeftOut;
    }
    return result;
}

int packageAndCopy_Q9(const char* name, uint32_t options, uint32_t size)
{
    return appendHeaderAndFile(MakeHeader(text::OrEmpty(name), options, size).data(), name);
}

int appendHeaderAndFile(const void* header, const char* name)
{
    if (header == nullptr || name == nullptr || LeavesDirectory(name)) {
        VQ_LOG(Error, "appendHeaderAndFile: Refused to pack \"%s\"\n", text::OrEmpty(name));
        return LeftOut;
    }
    Header copy;
    std::memcpy(copy.data(), header, copy.size());
    return AppendEntry(s_PackagePath.c_str(), copy, s_DataDirectory.c_str(), name) ? Packed : LeftOut;
}
