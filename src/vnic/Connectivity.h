#pragma once

#include <redozuzo/vnic/VNIC.hpp>

namespace Zarn::VNIC {

/// Whether the service accepts a TCP connection within 10 seconds. Nothing is sent. Logs why not.
bool VerifyConnectivity(const ServiceDetails& service) noexcept;

} // namespace Zarn::VNIC
