// Tells which management processor the server has. Every function may be called from any thread.
#pragma once

#include <redozuzo/commands/Status.hpp>
#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/foundation/vqstl/string.hpp>
#include <redozuzo/vnic/TPMLogger.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zarn::UTIL {

/// The processor's generation, 1 to 7, or one of the other values.
enum ZARN_TYPE : std::uint32_t {
    ZARN_Unknown = 0,
    ZARN_NewestFamily = 7,
    ZARN_OlderFamily = 100,     ///< known by its PCI ids; the channel has not told a generation of 1 to 7
    ZARN_LaterGeneration = 101, ///< the Redfish service tells a generation above 7
};

/// PCI ids, each as "0x" and four lower-case hexadecimal digits.
using IdList = std::vector<std::string>;

/// Detects the processor by its PCI ids. For the older family it goes on over the channel, and only then reads the
/// security state, which otherwise is 0. Where the ids tell nothing it asks over the virtual NIC. It blocks as those
/// three ways do, and has the channel way's effect on security.
///
/// Gives 0, the code of the last way tried, VQSRV_RC_ExceptionCaught or, without touching the outputs,
/// VQSRV_RC_InvalidParameter for an id that is not 36 characters long.
REDOZUZO_API VQSRV_RC DetectZARN(const vqstl::CStrA& hostAppId, ZARN_TYPE& type,
                                 OXBY::CMD::GetStatus::SecurityState& state) noexcept;

/// readPCIDsFromVMWare with the ids that the library was built with: up to ten tries, 10 seconds apart. It logs under
/// the given context, and makes no use of the id.
REDOZUZO_API VQSRV_RC DetectZARNUsingPCID(const VNIC::TPMLogger& logger, const vqstl::CStrA& hostAppId,
                                          ZARN_TYPE& type);

/// Runs the host's PCI listing command once. The type is ZARN_NewestFamily when all of that family's ids appear
/// anywhere in the listing, and ZARN_OlderFamily when all but one of its ids do. Otherwise it is ZARN_Unknown, and
/// the result VQSRV_RC_GeneralFailure or VQSRV_RC_ExceptionCaught.
REDOZUZO_API VQSRV_RC readPCIDsFromVMWare(const VNIC::TPMLogger& logger, const IdList& newestIds,
                                          const IdList& olderIds, ZARN_TYPE& type) noexcept;

/// Reads the generation over a channel of its own; one above 7 leaves the type as it is. VQSRV_RC_GeneralFailure when
/// the processor doesn't tell.
///
/// It switches channel security off for the whole process. Where the caller holds the channel API initialised,
/// security stays off until PellEnableSecurity.
REDOZUZO_API VQSRV_RC DetectZARNUsingOXBY(const vqstl::CStrA& hostAppId, ZARN_TYPE& type) noexcept;

/// Reads the generation from the Redfish service root, without logging in; generation 0 leaves the type as it is. It
/// blocks and fails as VNIC::ReadyToUse and a Redfish transaction do. A reply that is not JSON gives
/// VQSRV_RC_InvalidDataFormat, and one that names no generation VQSRV_RC_InvalidData.
REDOZUZO_API VQSRV_RC DetectZARNUsingVNIC(const vqstl::CStrA& hostAppId, ZARN_TYPE& type) noexcept;

/// compareIDs for the four ids of a hardware id like "PCI\VEN_1234&DEV_5678&SUBSYS_9ABCDEF0".
REDOZUZO_API ZARN_TYPE extractIDs(std::string_view hardwareId, const IdList& newestIds, const IdList& olderIds);

/// The first family whose list holds all four ids, in whatever letter case they are given, or ZARN_Unknown.
REDOZUZO_API ZARN_TYPE compareIDs(std::string_view vendor, std::string_view device, std::string_view subDevice,
                                  std::string_view subVendor, const IdList& newestIds, const IdList& olderIds);

/// Letter case counts.
REDOZUZO_API bool findItem(const IdList& list, std::string_view id) noexcept;

REDOZUZO_API std::string toLower(std::string_view text);

} // namespace Zarn::UTIL
