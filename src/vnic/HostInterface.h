// The Redfish host interface: SMBIOS structure type 42, as the DMTF lays it out.
#pragma once

#include "foundation/Wire.h"

#include <redozuzo/foundation/SMBIOS.hpp>
#include <redozuzo/vnic/VNIC.hpp>

#include <optional>

namespace Zarn::VNIC {

/// The data of a "Redfish over IP" protocol record. It is a view into the SMBIOS table.
class RedfishInfo {
public:
    /// The first one with an IPv4 service address in the table's first host interface, which must be a USB network
    /// device. Logs why there is none.
    static std::optional<RedfishInfo> Find(vqsrv::SMBIOS& table);

    /// The port is 0 where the record leaves it open.
    ServiceDetails Service() const;

    /// Empty when the name reaches beyond the record.
    vqstl::CStrA ServiceHostName() const;

    /// Empty for an address of unknown format.
    vqstl::CStrA HostAddress() const;

private:
    explicit RedfishInfo(wire::View data) : m_data(data) {}

    wire::View m_data;
};

/// That of this host, kept from the first time it is found. Safe from any thread.
std::optional<RedfishInfo> HostRedfishInfo();

} // namespace Zarn::VNIC
