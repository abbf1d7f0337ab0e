// The bodies of the processor's replies about application accounts. One that does not parse gives
// VQSRV_RC_InvalidDataFormat, and one of the wrong shape VQSRV_RC_InvalidData.
#pragma once

#include "vnic/Operation.h"

#include <redozuzo/hostapp/Accounts.hpp>

namespace Zarn::VNIC {

/// Adds the members of the expanded collection to the map, leaving out those that are not whole.
VQSRV_RC ReadAccounts(const Operation& op, const redfish::Response& response, AppAccountMap& accounts);

/// Fills an empty `token` from the reply to the recreate action; VQSRV_RC_NotFound when that holds none.
VQSRV_RC ReadRecreatedToken(const Operation& op, const redfish::Response& response, vqstl::CStrA& token);

} // namespace Zarn::VNIC
