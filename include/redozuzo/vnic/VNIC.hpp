// Finds the Redfish service that the management processor offers on its virtual network interface, a USB network
// device of the host. Every function may be called from any thread.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstdint>

namespace Zarn::VNIC {

inline constexpr std::uint32_t DefaultServicePort = 443;

enum class IPFormat : std::uint32_t { None, IPv4, IPv6 };

struct ServiceDetails {
    IPFormat ipFormat = IPFormat::None;
    vqstl::CStrA address; ///< an IPv6 address has no brackets
    std::uint32_t port = 0;
};

/// The places where the service is looked for, in the order of the search.
enum class ServiceDetailsSource {
    SMBIOS,      ///< the Redfish host interface, structure type 42 of the SMBIOS table
    DefaultIP,   ///< the address that the library was built with
    EnvVariable, ///< VQS_VNIC_SERVICE_IP and, for a port other than 443, VQS_VNIC_SERVICE_PORT
};

/// Whether the SMBIOS table describes a USB network interface with a Redfish service at an IPv4 address. Once found,
/// the description is kept for the life of the process.
REDOZUZO_API bool Exists();

/// The service's host name and the host's own address on the interface; empty where the table doesn't tell.
REDOZUZO_API vqstl::CStrA GetFQDN();
REDOZUZO_API vqstl::CStrA GetHostAddress();

/// Always empty on this platform.
REDOZUZO_API vqstl::CStrA GetDeviceID();
REDOZUZO_API vqstl::CStrA GetSubnet();

/// Whether the effective user is root.
REDOZUZO_API bool isUserAdmin();

/// IPv4 for four decimal numbers up to 255 without leading zeros, IPv6 for eight groups of hexadecimal digits. Forms
/// with "::" or an embedded IPv4 address are None.
REDOZUZO_API IPFormat GetIPFormat(const vqstl::CStrA& address) noexcept;

/// What one source says, without trying it. Where it says nothing, `found` is false and `details` is emptied.
REDOZUZO_API void GetServiceDetails(ServiceDetailsSource source, ServiceDetails& details, bool& found);

/// Searches the sources for a service that accepts a TCP connection; nothing is sent to it. Each gets three attempts
/// of up to 10 seconds, 10 seconds apart, so a search in vain can block for 150 seconds. The flag has no effect.
///
/// Gives 0, VQSRV_RC_InsufficientPrivileges unless the user is root, VQSRV_RC_VNICConnectFailure or
/// VQSRV_RC_ExceptionCaught.
REDOZUZO_API VQSRV_RC ReadyToUse(bool unused = false) noexcept;

/// Configures nothing on this platform, and blocks as ReadyToUse does. Gives VQSRV_RC_NotFound unless the interface
/// Exists, VQSRV_RC_NotSupported unless it is ReadyToUse, or 0.
REDOZUZO_API VQSRV_RC ConfigureOSNetworkStack();

/// Each makes a new search, as ReadyToUse does. Where that fails, the address is empty and the port is 443.
REDOZUZO_API vqstl::CStrA GetIPAddress();
REDOZUZO_API std::uint32_t GetServicePort();

} // namespace Zarn::VNIC
