#include "foundation/SMBIOSSource.h"

#include "foundation/Owned.h"
#include "foundation/Trace.h"
#include "platform/Host.h"

#include <redozuzo/foundation/System.hpp>

namespace smbios {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// An entry point, and behind it the table.
constexpr std::string_view TableFile = "/vmfs/devices/char/mem/smbios";
constexpr long EntryPointSize = 31;
constexpr long MaxFileSize = 65535;

constexpr std::uint32_t BiosAreaAddress = 0xF0000;
constexpr std::size_t BiosAreaSize = 0x10000;

namespace EntryPoint {
constexpr wire::Text<4> Anchor{0};
constexpr wire::Text<5> IntermediateAnchor{16};
constexpr wire::U16 TableLength{22};
constexpr wire::U32 TableAddress{24};
} // namespace EntryPoint

Bytes GetTableFromKernel(std::FILE* file)
{
    const trace::Scope scope("GetTableFromKernel");

    // The file is a device, whose size only seeking tells.
    const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    if (size <= EntryPointSize || size > MaxFileSize || std::fseek(file, EntryPointSize, SEEK_SET) != 0)
        return {};

    Bytes table(static_cast<std::size_t>(size - EntryPointSize));
    return std::fread(table.data(), table.size(), 1, file) == 1 ? std::move(table) : Bytes();
}

Bytes ReadMemory(std::uint32_t address, std::size_t length)
{
    Bytes bytes(length);
    return vqsrv::System::ReadPhysicalMemory(address, bytes.data(), length) ? std::move(bytes) : Bytes();
}

Bytes GetTableFromMemory()
{
    const auto table = FindTable(ReadMemory(BiosAreaAddress, BiosAreaSize));
    return table ? ReadMemory(table->address, table->length) : Bytes();
}

} // namespace

Bytes LoadVMware()
{
    const trace::Scope scope("SMBIOS::LoadVMware");
    const owned::File file(std::fopen(host::FixedPath(TableFile).c_str(), "rbe"));
    return file ? GetTableFromKernel(file.get()) : GetTableFromMemory();
}

std::optional<TableLocation> FindTable(wire::ByteSpan biosArea)
{
    const trace::Scope scope("FindTable");
    for (wire::View entry(biosArea); entry.Holds(EntryPoint::TableAddress); entry = entry.At(wire::Tail{1})) {
        if (entry[EntryPoint::Anchor] == "_SM_" && entry[EntryPoint::IntermediateAnchor] == "_DMI_")
            return TableLocation{entry[EntryPoint::TableAddress], entry[EntryPoint::TableLength]};
    }
    return std::nullopt;
}

} // namespace smbios
