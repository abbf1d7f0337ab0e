// The input is the host's SMBIOS table. Every getter reads it, and so does the search for the host interface.

#include "simulator/Smbios.h"
#include "Require.h"
#include "vnic/HostInterface.h"

#include <redozuzo/foundation/SMBIOS.hpp>

#include <numeric>

namespace {

using vqsrv::SMBIOS;

volatile std::size_t s_Sink;

// These touch every byte that a result points to, so that the sanitizer sees a stray pointer.

void Touch(std::size_t number)
{
    s_Sink = number;
}

void Touch(wire::ByteSpan bytes)
{
    Touch(std::accumulate(bytes.begin(), bytes.end(), std::size_t{0}));
}

void Touch(const vqstl::CStrA& text)
{
    Touch(wire::AsBytes(text));
}

void Touch(const _GUID* guid)
{
    Touch(wire::AsBytes(guid, sizeof *guid));
}

template <auto... Getters>
void TouchResults(SMBIOS& table)
{
    (Touch((table.*Getters)()), ...);
}

void CallGetters(SMBIOS& table)
{
    using S = SMBIOS;
    TouchResults<&S::GetRomVendor, &S::GetRomFamily, &S::GetRomDate, &S::GetRomMajorVersion, &S::GetRomMinorVersion,
                 &S::GetEcMajorVersion, &S::GetEcMinorVersion, &S::GetOemRomName, &S::GetOemRomDate, &S::GetSystemUUID,
                 &S::GetSystemManufacturer, &S::GetSystemProductName, &S::GetSystemVersionString,
                 &S::GetSystemSerialNumber, &S::GetSystemSKU, &S::GetSystemFamily, &S::GetSystemId, &S::GetPlatformId,
                 &S::GetPlatformIdString, &S::GetBaseBoardManufacturer, &S::GetBaseBoardProduct,
                 &S::GetBaseBoardVersionString, &S::GetBaseBoardSerialNumber, &S::GetChassisManufacturer,
                 &S::GetChassisSerialNumber, &S::GetChassisAssetTag, &S::GetTPMStatus, &S::GetTPMType,
                 &S::IsTPMInstalled, &S::IsTPMEnabled, &S::IsTPMDisabled, &S::IsTPMMeasuringOptionROMs, &S::IsTPMHidden,
                 &S::IsTCMInstalled, &S::GetRomVersionString, &S::GetBBDate, &S::GetPowerPICVersionString,
                 &S::GetSPSVersionString>(table);
    for (int index = -1; index <= 6; ++index) {
        Touch(table.GetCPLDName(index));
        Touch(table.GetCPLDVersion(index));
    }
}

/// The sanitizer knows only the bounds of the whole table, so those of a record's strings are checked here.
void CheckStrings(const vqsrv::SMBIOS_RECORD& record)
{
    Require(!text::Contains(record.strings, std::string_view("\0\0", 2)));
    for (const std::uint8_t number : record.formatted) {
        const std::string_view text = SMBIOS::GetString(&record, number);
        Require(text.empty() || (text.begin() >= record.strings.begin() && text.end() < record.strings.end()));
    }
}

void WalkRecords(SMBIOS& table)
{
    for (const auto type :
         {vqsrv::SMBIOS_BiosInformation, vqsrv::SMBIOS_SystemInformation, vqsrv::SMBIOS_FirmwareVersion}) {
        for (const vqsrv::SMBIOS_RECORD* record : table.GetRecordListByType(type))
            CheckStrings(*record);
    }
    for (const vqsrv::SMBIOS_RECORD* record : table.GetVersionRecordListByFirmwareType(vqsrv::SMBIOS_FW_CPLD))
        Require(table.GetRecordByHandle(record->handle) != nullptr);
    for (const vqsrv::SMBIOS_MEMORY_AREA* area : table.GetReservedMemoryAreaList())
        Touch(table.GetReservedMemoryArea(area->identifier)->entry);
}

void ReadHostInterface(SMBIOS& table)
{
    using namespace Zarn::VNIC;
    if (const auto info = RedfishInfo::Find(table)) {
        Require(GetIPFormat(info->Service().address) == IPFormat::IPv4);
        Touch(info->ServiceHostName());
        Touch(info->HostAddress());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sim::Smbios::Install(sim::TheMachine().disk, {data, size});
    if (SMBIOS table(false); table.Load()) {
        CallGetters(table);
        WalkRecords(table);
        ReadHostInterface(table);
    }
    return 0;
}
