// The names and values that the virtual NIC, detection, the token store and the application accounts share. They are
// built by the compiler, so they can be read from any thread and at any time, during static initialisation too.
#pragma once

#include <redozuzo/Settings.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <array>
#include <cstddef>
#include <string_view>

namespace Zarn::VNIC {

/// A host application's id is a GUID text. Its last characters, the short key, stand for it in logs and look-ups.
inline constexpr std::size_t HostAppIdLength = 36;
inline constexpr int ShortKeyLength = 4;

// The token file.
inline constexpr vqstl::CStrA VITAL_BLOB_FILE = "AppToken.dat";
inline constexpr vqstl::CStrA VQS_VNIC_HDR = "VQS_VNIC_HDR";
inline constexpr vqstl::CStrA VQS_VNIC_TRL = "VQS_VNIC_TRL";
inline constexpr vqstl::CStrA SCHEMA_VERSION = "01";

/// The authorisation value for a non-volatile index of the TPM.
inline constexpr vqstl::CStrA NV_AUTH = REDOZUZO_NV_AUTH;

// Module names in the log.
inline constexpr vqstl::CStrA VNIC = "VNIC";
inline constexpr vqstl::CStrA TPM_REQUEST_HANDLER = "TPMRequestHandler";
inline constexpr vqstl::CStrA TPM_UTILITY = "TPMUtility";
inline constexpr vqstl::CStrA TPM_UTILITY_NV_IMPL = "TPMUtilityNVImpl";
inline constexpr vqstl::CStrA TPM_UTILITY_CFG_IMPL = "TPMUtilityCFGImpl";
inline constexpr vqstl::CStrA APP_TOKEN_FIXED_BLOB = "AppTokenFixedBlob";
inline constexpr vqstl::CStrA UTIL = "UTIL";

/// The server name that makes redfish::Client use the virtual NIC.
inline constexpr vqstl::CStrA VNIC_SERVER = "vnic:";

/// The service's default address. The environment variable of the same name is a separate source.
inline constexpr vqstl::CStrA VQS_VNIC_SERVICE_IP = REDOZUZO_VNIC_DEFAULT_ADDRESS;

// Values in the body of an application-token login.
inline constexpr vqstl::CStrA DIGEST_HASH_ALGO = "SHA256";
inline constexpr vqstl::CStrA DIGEST_HASH_NONE = "None";
inline constexpr vqstl::CStrA EMPTY_SIGNATURE = "";

// Redfish paths, and the header that brings a new application token.
inline constexpr vqstl::CStrA REDFISH_V1_PATH = "/redfish/v1";
inline constexpr vqstl::CStrA SESSION_PATH = "/redfish/v1/SessionService/Sessions/";
inline constexpr vqstl::CStrA APP_ACCOUNTS_ZARN_PATH = "/redfish/v1/AccountService/Oem/Vqs/AppAccounts/";
inline constexpr vqstl::CStrA APP_ACCOUNT_REACREATE = "/Actions/VqsZarnAppAccount.RecreateAccount/";
inline constexpr vqstl::CStrA APP_TOKEN_RESPONSE_HEADER = "X-Auth-AppToken";

// JSON members of the service root, each inside the one before.
inline constexpr vqstl::CStrA OEM = "Oem";
inline constexpr vqstl::CStrA VQS = "Vqs";
inline constexpr vqstl::CStrA MONIKER = "Moniker";
inline constexpr vqstl::CStrA PRODGEN = "PRODGEN";

// JSON members of a Redfish error reply, likewise.
inline constexpr vqstl::CStrA sERROR = "error";
inline constexpr vqstl::CStrA EXTENDEDINFO = "@Message.ExtendedInfo";
inline constexpr vqstl::CStrA MESSAGE_ARGS = "MessageArgs";

struct VitalPath {
    std::string_view shortKey;
    std::string_view directory; ///< ends with "/"
};

/// Where the host applications keep their token files.
inline constexpr std::array<VitalPath, 3> hostAppIdToVitalPathMap{{
    {"1c9d", "/opt/zarnrest/vital/"},
    {"3a52", "/opt/qelbo/vital/"},
    {"63e1", "/opt/wib/vital/"},
}};

/// The directory of a host application's token file; empty when it has none. Letter case counts.
constexpr std::string_view VitalDirectoryOf(std::string_view hostAppId)
{
    for (const VitalPath& entry : hostAppIdToVitalPathMap) {
        if (hostAppId.ends_with(entry.shortKey))
            return entry.directory;
    }
    return {};
}

} // namespace Zarn::VNIC
