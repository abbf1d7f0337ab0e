#include "simulator/PciListing.h"

#include <redozuzo/Settings.h>

#include <sstream>

namespace sim {

std::vector<PciDevice> ProcessorPciDevices(Family family)
{
    // Two vendor ids, two device ids, and then the subsystem ids.
    using Ids = std::vector<std::string>;
    const Ids ids = family == Family::Newest ? Ids{REDOZUZO_PCI_IDS_NEWEST} : Ids{REDOZUZO_PCI_IDS_OLDER};
    return {{ids[0], ids[2], ids[1], ids[4]}, {ids[0], ids[3], ids[1], ids[4]}};
}

std::string PciListing(std::vector<PciDevice> devices)
{
    devices.insert(devices.begin(), {"0xfe01", "0xfe02", "0x0000", "0x0000"});
    std::ostringstream listing;
    for (int bus = 0; const PciDevice& device : devices) {
        listing << "0000:0" << bus++ << ":00.0\n"
                << "   Vendor ID: " << device.vendor << '\n'
                << "   Device ID: " << device.device << '\n'
                << "   SubVendor ID: " << device.subVendor << '\n'
                << "   SubDevice ID: " << device.subDevice << "\n\n";
    }
    return listing.str();
}

} // namespace sim
