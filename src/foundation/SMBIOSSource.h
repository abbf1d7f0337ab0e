// Where the bytes of the SMBIOS table come from.
#pragma once

#include "foundation/Wire.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace smbios {

/// The structure table, from the kernel's file or else from physical memory; empty when there is none.
std::vector<std::uint8_t> LoadVMware();

struct TableLocation {
    std::uint32_t address;
    std::uint16_t length;
};

/// What the first SMBIOS 2 entry point in a copy of the BIOS area points to.
std::optional<TableLocation> FindTable(wire::ByteSpan biosArea);

} // namespace smbios
