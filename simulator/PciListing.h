#pragma once

#include <string>
#include <vector>

namespace sim {

/// One function on the PCI bus. An id is "0x" and four hexadecimal digits.
struct PciDevice {
    std::string vendor;
    std::string device;
    std::string subVendor;
    std::string subDevice;
};

enum class Family { Older, Newest };

/// The management processor's two functions, with the ids of this build's settings.
std::vector<PciDevice> ProcessorPciDevices(Family family);

/// What the listing command prints on a server with a host bridge and these devices, for Machine::pciListing.
std::string PciListing(std::vector<PciDevice> devices);

inline std::string PciListing(Family family)
{
    return PciListing(ProcessorPciDevices(family));
}

} // namespace sim
