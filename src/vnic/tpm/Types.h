// The few notions of the TPM 2.0 standard that the token store uses, under the standard's names.
#pragma once

#include "foundation/Secret.h"

#include <tss2/tss2_tpm2_types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TpmCpp {

/// A response code, without the number of the handle, parameter or session that it blames.
enum TPM_RC : std::uint32_t {
    TPM_RC_SUCCESS = TPM2_RC_SUCCESS,
    TPM_RC_HANDLE = TPM2_RC_HANDLE,
    TPM_RC_SIZE = TPM2_RC_SIZE,
};

/// A handle's type, which is its top byte.
enum TPM_HT : std::uint8_t {
    TPM_HT_TRANSIENT = TPM2_HT_TRANSIENT,
    TPM_HT_PERSISTENT = TPM2_HT_PERSISTENT,
};

enum TPM_RH : std::uint32_t {
    TPM_RH_OWNER = TPM2_RH_OWNER,
    TPM_RH_NULL = TPM2_RH_NULL,
    TPM_RH_LOCKOUT = TPM2_RH_LOCKOUT,
};

enum TPM_ALG : std::uint16_t {
    TPM_ALG_AES = TPM2_ALG_AES,
    TPM_ALG_SHA256 = TPM2_ALG_SHA256,
    TPM_ALG_RSASSA = TPM2_ALG_RSASSA,
};

enum TPM_CAP : std::uint32_t {
    TPM_CAP_HANDLES = TPM2_CAP_HANDLES,
};

/// Something in the TPM, with the password that authorises its use.
struct TPM_HANDLE {
    std::uint32_t value = TPM_RH_NULL;
    secret::Bytes authValue{};
    std::vector<std::uint8_t> name{};
};

/// Short texts for the logs.
std::string EnumToStr(TPM_RC code);
std::string EnumToStr(TPM_HT type);

} // namespace TpmCpp
