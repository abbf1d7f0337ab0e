// The host's SMBIOS structure table: what the BIOS says about itself, the system, the board and the chassis.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/Guid.hpp>
#include <redozuzo/foundation/vqstl/string.hpp>
#include <redozuzo/foundation/vqstl/vector.hpp>

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

namespace vqsrv {

enum SMBIOS_RECTYPE : std::uint32_t {
    SMBIOS_BiosInformation = 0,
    SMBIOS_SystemInformation = 1,
    SMBIOS_BaseBoard = 2,
    SMBIOS_Chassis = 3,
    SMBIOS_HostInterface = 42,
    SMBIOS_OtherRomInformation = 193,
    SMBIOS_PlatformId = 195,
    SMBIOS_FirmwareVersion = 216,
    SMBIOS_TPMStatus = 224,
    SMBIOS_ReservedMemory = 229,
};

/// What a record of type SMBIOS_FirmwareVersion is about.
enum SMBIOS_FWTYPE : std::uint16_t {
    SMBIOS_FW_SystemRom = 1,
    SMBIOS_FW_BootBlock = 3,
    SMBIOS_FW_PowerPIC = 4,
    SMBIOS_FW_CPLD = 8,
    SMBIOS_FW_SPS = 9,
};

/// One structure. Both views lie wholly inside the table.
struct SMBIOS_RECORD {
    std::uint8_t type;
    std::uint16_t handle;
    std::span<const std::uint8_t> formatted; ///< from the type byte on, so the standard's offsets apply
    std::string_view strings;                ///< the string set, each string with its terminator
};

/// One entry of a record of type SMBIOS_ReservedMemory.
struct SMBIOS_MEMORY_AREA {
    std::uint32_t identifier;
    std::span<const std::uint8_t> entry; ///< all 16 bytes, the identifier first
};

/// Reads the table at the first query and keeps it; while there is none, every query tries again.
///
/// No query fails: a missing table, record, field or string gives null, 0, false, EmptyString or EmptyGUID. Pointers
/// and linked texts are valid as long as the object. All queries are safe from any thread, and throw std::bad_alloc
/// when memory runs out.
class REDOZUZO_API SMBIOS {
public:
    using RecordList = vqstl::vector<const SMBIOS_RECORD*>;

    static constexpr char EmptyString[] = "";
    static constexpr _GUID EmptyGUID{};

    constexpr explicit SMBIOS(bool load)
    {
        if (load)
            Load();
    }

    ~SMBIOS();
    SMBIOS(const SMBIOS&) = delete;
    SMBIOS& operator=(const SMBIOS&) = delete;

    /// Whether there is a table with at least one record.
    bool Load();
    bool IsValid();

    /// Records count from 0, in table order. Types beyond SMBIOS_RECTYPE may be asked for too.
    const SMBIOS_RECORD* GetFirstRecordOfType(std::uint32_t type);
    const SMBIOS_RECORD* GetRecordByType(std::uint32_t type, std::uint32_t index);
    const SMBIOS_RECORD* GetRecordByHandle(std::uint16_t handle);
    std::uint32_t CountRecordsByType(std::uint32_t type);
    RecordList GetRecordListByType(std::uint32_t type);

    const SMBIOS_RECORD* GetVersionRecordByFirmwareType(std::uint16_t firmwareType, std::uint32_t index);
    std::uint32_t CountVersionRecordsByFirmwareType(std::uint16_t firmwareType);
    RecordList GetVersionRecordListByFirmwareType(std::uint16_t firmwareType);
    const SMBIOS_RECORD* GetOtherRomInfoRecord();

    /// A record's strings count from 1.
    static const char* GetString(const SMBIOS_RECORD* record, std::uint32_t number) noexcept;

    /// The identifier matches in either byte order.
    const SMBIOS_MEMORY_AREA* GetReservedMemoryArea(std::uint32_t identifier);
    vqstl::vector<const SMBIOS_MEMORY_AREA*> GetReservedMemoryAreaList();

    // The BIOS and the embedded controller.
    const char* GetRomVendor();
    const char* GetRomFamily();
    const char* GetRomDate();
    std::uint8_t GetRomMajorVersion();
    std::uint8_t GetRomMinorVersion();
    std::uint8_t GetEcMajorVersion();
    std::uint8_t GetEcMinorVersion();
    const char* GetOemRomName();
    const char* GetOemRomDate();

    // The system, its board and its chassis.
    const _GUID* GetSystemUUID();
    const char* GetSystemManufacturer();
    const char* GetSystemProductName();
    const char* GetSystemVersionString();
    const char* GetSystemSerialNumber();
    const char* GetSystemSKU();
    const char* GetSystemFamily();
    const char* GetSystemId();
    std::uint16_t GetPlatformId();
    vqstl::CStrA GetPlatformIdString(); ///< as in "!12AB"
    const char* GetBaseBoardManufacturer();
    const char* GetBaseBoardProduct();
    const char* GetBaseBoardVersionString();
    const char* GetBaseBoardSerialNumber();
    const char* GetChassisManufacturer();
    const char* GetChassisSerialNumber();
    const char* GetChassisAssetTag();

    // The trusted platform module.
    std::uint8_t GetTPMStatus();
    std::uint8_t GetTPMType();
    bool IsTPMInstalled();
    bool IsTPMEnabled();
    bool IsTPMDisabled();
    bool IsTPMMeasuringOptionROMs();
    bool IsTPMHidden();
    bool IsTCMInstalled();

    // Firmware versions: from the firmware's own version record, or else from where older systems keep them.
    vqstl::CStrA GetRomVersionString(); ///< as in "2.80"
    vqstl::CStrA GetBBDate();           ///< of the boot block
    const char* GetPowerPICVersionString();
    const char* GetCPLDName(int index);
    std::uint16_t GetCPLDVersion(int index);
    vqstl::CStrA GetSPSVersionString(); ///< as in "0004.0001.0004.0381"

private:
    struct Table;

    /// The table, or an empty one while none can be read.
    const Table& Loaded();

    std::atomic<const Table*> m_table{nullptr};
};

/// The one instance that the library uses.
REDOZUZO_API extern SMBIOS SMBios;

} // namespace vqsrv
