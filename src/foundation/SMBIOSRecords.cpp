// What the records of the SMBIOS table mean.

#include <redozuzo/foundation/SMBIOS.hpp>

#include "foundation/Wire.h"

namespace vqsrv {
namespace {

/// A byte that holds the number of one of the record's strings.
struct StringField {
    constexpr StringField(std::size_t offset) : number{offset} {}
    wire::U8 number;
};

/// A big-endian 16-bit number.
using BigU16 = wire::Bytes<2>;

namespace Bios {
constexpr StringField Vendor{4}, Family{5}, Date{8};
constexpr wire::U8 Major{20}, Minor{21}, EcMajor{22}, EcMinor{23};
constexpr std::uint8_t NoVersion = 0xFF;
} // namespace Bios

namespace System {
constexpr StringField Manufacturer{4}, Product{5}, Version{6}, SerialNumber{7}, Sku{25}, Family{26};
constexpr wire::Bytes<sizeof(_GUID)> Uuid{8};
} // namespace System

namespace Board {
constexpr StringField Manufacturer{4}, Product{5}, Version{6}, SerialNumber{7};
}

namespace Chassis {
constexpr StringField Manufacturer{4}, SerialNumber{7}, AssetTag{8};
}

namespace OtherRom {
constexpr StringField BootBlockDate{6}, OemRomName{7}, OemRomDate{8}, PowerPicVersion{9};
constexpr std::array<wire::U16, 6> CpldVersions{{{10}, {12}, {14}, {16}, {18}, {20}}};
constexpr std::array<StringField, 6> CpldNames{22, 23, 24, 25, 26, 27};
} // namespace OtherRom

namespace Platform {
constexpr StringField SystemId{4};
constexpr wire::U16 Id{5};
} // namespace Platform

namespace Firmware {
constexpr StringField Name{6}, Version{7};
constexpr BigU16 CpldVersion{10};
constexpr BigU16 SpsMajor{9}, SpsMinor{11}, SpsPatch{13}, SpsBuild{15};
} // namespace Firmware

namespace Tpm {
constexpr wire::U8 Status{4}, Type{6};
constexpr unsigned Enabled = 1, Disabled = 2, MeasuringOptionRoms = 4, Hidden = 8;
constexpr unsigned TypeMask = 0xF, TcmType = 3;
} // namespace Tpm

/// The fields of a record that may be absent. A field that is not wholly there is 0 or the empty text.
class Fields {
public:
    explicit Fields(const SMBIOS_RECORD* record)
        : m_record(record), m_bytes(record != nullptr ? record->formatted : wire::ByteSpan())
    {
    }

    explicit operator bool() const { return m_record != nullptr; }

    template <class Field>
    bool Holds(Field field) const
    {
        return m_bytes.Holds(field);
    }

    template <class T>
    T operator[](wire::Number<T> field) const
    {
        return Holds(field) ? m_bytes[field] : T{0};
    }

    std::uint16_t operator[](BigU16 field) const { return __builtin_bswap16((*this)[wire::U16{field.offset}]); }
    const char* operator[](StringField field) const { return SMBIOS::GetString(m_record, (*this)[field.number]); }

private:
    const SMBIOS_RECORD* m_record;
    wire::View m_bytes;
};

/// Whether the record has the list of CPLDs, and the list this entry.
bool ListsCpld(const Fields& otherRom, std::size_t index)
{
    return index < OtherRom::CpldNames.size() && otherRom.Holds(OtherRom::CpldNames.back().number);
}

/// Matches the start of a text like "v2.80 (03/14/2022)".
bool StartsWithVersion(std::string_view text)
{
    return text.size() >= 6 && text[0] == 'v' && text[2] == '.' && text[5] == ' ';
}

} // namespace

const char* SMBIOS::GetRomVendor()
{
    return Fields(GetFirstRecordOfType(SMBIOS_BiosInformation))[Bios::Vendor];
}

const char* SMBIOS::GetRomFamily()
{
    return Fields(GetFirstRecordOfType(SMBIOS_BiosInformation))[Bios::Family];
}

const char* SMBIOS::GetRomDate()
{
    return Fields(GetFirstRecordOfType(SMBIOS_BiosInformation))[Bios::Date];
}

std::uint8_t SMBIOS::GetRomMajorVersion()
{
    return Fields(GetFirstRecordOfType(SMBIOS_BiosInformation))[Bios::Major];
}

std::uint8_t SMBIOS::GetRomMinorVersion()
{
    return Fields(GetFirstRecordOfType(SMBIOS_BiosInformation))[Bios::Minor];
}

std::uint8_t SMBIOS::GetEcMajorVersion()
{
    return Fields(GetFirstRecordOfType(SMBIOS_BiosInformation))[Bios::EcMajor];
}

std::uint8_t SMBIOS::GetEcMinorVersion()
{
    return Fields(GetFirstRecordOfType(SMBIOS_BiosInformation))[Bios::EcMinor];
}

const char* SMBIOS::GetOemRomName()
{
    return Fields(GetFirstRecordOfType(SMBIOS_OtherRomInformation))[OtherRom::OemRomName];
}

const char* SMBIOS::GetOemRomDate()
{
    return Fields(GetFirstRecordOfType(SMBIOS_OtherRomInformation))[OtherRom::OemRomDate];
}

const _GUID* SMBIOS::GetSystemUUID()
{
    const SMBIOS_RECORD* system = GetFirstRecordOfType(SMBIOS_SystemInformation);
    const auto uuid = system != nullptr ? wire::View(system->formatted).Take(System::Uuid) : std::nullopt;
    return uuid ? reinterpret_cast<const _GUID*>(uuid->data()) : &EmptyGUID; // a _GUID may lie at any address
}

const char* SMBIOS::GetSystemManufacturer()
{
    return Fields(GetFirstRecordOfType(SMBIOS_SystemInformation))[System::Manufacturer];
}

const char* SMBIOS::GetSystemProductName()
{
    return Fields(GetFirstRecordOfType(SMBIOS_SystemInformation))[System::Product];
}

const char* SMBIOS::GetSystemVersionString()
{
    return Fields(GetFirstRecordOfType(SMBIOS_SystemInformation))[System::Version];
}

const char* SMBIOS::GetSystemSerialNumber()
{
    return Fields(GetFirstRecordOfType(SMBIOS_SystemInformation))[System::SerialNumber];
}

const char* SMBIOS::GetSystemSKU()
{
    return Fields(GetFirstRecordOfType(SMBIOS_SystemInformation))[System::Sku];
}

const char* SMBIOS::GetSystemFamily()
{
    return Fields(GetFirstRecordOfType(SMBIOS_SystemInformation))[System::Family];
}

const char* SMBIOS::GetSystemId()
{
    return Fields(GetFirstRecordOfType(SMBIOS_PlatformId))[Platform::SystemId];
}

std::uint16_t SMBIOS::GetPlatformId()
{
    return Fields(GetFirstRecordOfType(SMBIOS_PlatformId))[Platform::Id];
}

vqstl::CStrA SMBIOS::GetPlatformIdString()
{
    const std::uint16_t id = GetPlatformId();
    return id != 0 ? vqstl::CStrA::Format("!%04X", id) : EmptyString;
}

const char* SMBIOS::GetBaseBoardManufacturer()
{
    return Fields(GetFirstRecordOfType(SMBIOS_BaseBoard))[Board::Manufacturer];
}

const char* SMBIOS::GetBaseBoardProduct()
{
    return Fields(GetFirstRecordOfType(SMBIOS_BaseBoard))[Board::Product];
}

const char* SMBIOS::GetBaseBoardVersionString()
{
    return Fields(GetFirstRecordOfType(SMBIOS_BaseBoard))[Board::Version];
}

const char* SMBIOS::GetBaseBoardSerialNumber()
{
    return Fields(GetFirstRecordOfType(SMBIOS_BaseBoard))[Board::SerialNumber];
}

const char* SMBIOS::GetChassisManufacturer()
{
    return Fields(GetFirstRecordOfType(SMBIOS_Chassis))[Chassis::Manufacturer];
}

const char* SMBIOS::GetChassisSerialNumber()
{
    return Fields(GetFirstRecordOfType(SMBIOS_Chassis))[Chassis::SerialNumber];
}

const char* SMBIOS::GetChassisAssetTag()
{
    return Fields(GetFirstRecordOfType(SMBIOS_Chassis))[Chassis::AssetTag];
}

std::uint8_t SMBIOS::GetTPMStatus()
{
    return Fields(GetFirstRecordOfType(SMBIOS_TPMStatus))[Tpm::Status];
}

std::uint8_t SMBIOS::GetTPMType()
{
    return Fields(GetFirstRecordOfType(SMBIOS_TPMStatus))[Tpm::Type] & Tpm::TypeMask;
}

bool SMBIOS::IsTPMInstalled()
{
    return (GetTPMStatus() & (Tpm::Enabled | Tpm::Disabled)) != 0;
}

bool SMBIOS::IsTPMEnabled()
{
    return (GetTPMStatus() & Tpm::Enabled) != 0;
}

bool SMBIOS::IsTPMDisabled()
{
    return (GetTPMStatus() & Tpm::Disabled) != 0;
}

bool SMBIOS::IsTPMMeasuringOptionROMs()
{
    return (GetTPMStatus() & Tpm::MeasuringOptionRoms) != 0;
}

bool SMBIOS::IsTPMHidden()
{
    return (GetTPMStatus() & Tpm::Hidden) != 0;
}

bool SMBIOS::IsTCMInstalled()
{
    return GetTPMType() == Tpm::TcmType;
}

vqstl::CStrA SMBIOS::GetRomVersionString()
{
    const std::string_view version = Fields(GetVersionRecordByFirmwareType(SMBIOS_FW_SystemRom, 0))[Firmware::Version];
    if (StartsWithVersion(version))
        return vqstl::CStrA(version.substr(1, 4));

    const Fields bios(GetFirstRecordOfType(SMBIOS_BiosInformation));
    if (bios.Holds(Bios::Minor) && bios[Bios::Major] != 0 && bios[Bios::Major] != Bios::NoVersion)
        return vqstl::CStrA::Format("%d.%02d", bios[Bios::Major], bios[Bios::Minor]);
    return EmptyString;
}

vqstl::CStrA SMBIOS::GetBBDate()
{
    const Fields firmware(GetVersionRecordByFirmwareType(SMBIOS_FW_BootBlock, 0));
    return firmware ? firmware[Firmware::Version] : Fields(GetOtherRomInfoRecord())[OtherRom::BootBlockDate];
}

const char* SMBIOS::GetPowerPICVersionString()
{
    const Fields firmware(GetVersionRecordByFirmwareType(SMBIOS_FW_PowerPIC, 0));
    return firmware ? firmware[Firmware::Version] : Fields(GetOtherRomInfoRecord())[OtherRom::PowerPicVersion];
}

const char* SMBIOS::GetCPLDName(int index)
{
    const auto entry = static_cast<std::uint32_t>(index); // a negative index lies beyond every list
    if (const Fields firmware{GetVersionRecordByFirmwareType(SMBIOS_FW_CPLD, entry)})
        return firmware[Firmware::Name];
    const Fields otherRom(GetOtherRomInfoRecord());
    return ListsCpld(otherRom, entry) ? otherRom[OtherRom::CpldNames[entry]] : EmptyString;
}

std::uint16_t SMBIOS::GetCPLDVersion(int index)
{
    const auto entry = static_cast<std::uint32_t>(index);
    if (const Fields firmware{GetVersionRecordByFirmwareType(SMBIOS_FW_CPLD, entry)})
        return firmware[Firmware::CpldVersion];
    const Fields otherRom(GetOtherRomInfoRecord());
    return ListsCpld(otherRom, entry) ? otherRom[OtherRom::CpldVersions[entry]] : std::uint16_t{0};
}

vqstl::CStrA SMBIOS::GetSPSVersionString()
{
    const Fields firmware(GetVersionRecordByFirmwareType(SMBIOS_FW_SPS, 0));
    if (!firmware.Holds(Firmware::SpsBuild))
        return EmptyString;
    return vqstl::CStrA::Format("%04x.%04x.%04x.%04x", firmware[Firmware::SpsMajor], firmware[Firmware::SpsMinor],
                                firmware[Firmware::SpsPatch], firmware[Firmware::SpsBuild]);
}

} // namespace vqsrv
