#pragma once

#include "vnic/Operation.h"

#include <redozuzo/hostapp/GeneralUtil.hpp>
#include <redozuzo/redfish/HttpMessage.hpp>

namespace Zarn::UTIL {

/// Takes the type from a reply with the Redfish service root, as DetectZARNUsingVNIC describes it.
VQSRV_RC ReadServiceRoot(const VNIC::Operation& op, const redfish::Response& response, ZARN_TYPE& type);

} // namespace Zarn::UTIL
