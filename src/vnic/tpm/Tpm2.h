#pragma once

#include "foundation/Wire.h"
#include "vnic/tpm/TpmTbsDevice.h"
#include "vnic/tpm/Types.h"

namespace TpmCpp {

/// The TPM commands that the token store sends. Each blocks until the TPM has answered, and throws
/// std::runtime_error when there is no device, when the transport fails or when the TPM answers with an error. A
/// caller that expects errors says so, and asks afterwards:
///
///     tpm.AllowErrors().ReadPublic(key);
///     if (tpm.LastResponseCode() == TPM_RC_HANDLE)
///         ...
///
/// An object is used by one thread at a time.
class Tpm2 {
public:
    struct HashResult {
        TPM2B_DIGEST digest;
        TPMT_TK_HASHCHECK ticket; ///< lets a restricted key sign the digest
    };

    struct CapabilityResult {
        TPMI_YES_NO moreData;
        TPMS_CAPABILITY_DATA data;
    };

    /// The device must outlive the binding; null ends it.
    void Bind(TpmTbsDevice* device) noexcept { m_device = device; }

    /// Lets the next command, and only that one, return from an error response. Its result then means nothing.
    Tpm2& AllowErrors() noexcept;
    TPM_RC LastResponseCode() const noexcept { return m_lastResponseCode; }

    /// A TPM may give fewer bytes than it is asked for.
    secret::Bytes GetRandom(std::uint16_t count);

    /// More data than one command carries is answered with TPM_RC_SIZE.
    HashResult Hash(wire::ByteSpan data, TPM_ALG algorithm, const TPM_HANDLE& hierarchy);

    TPM2B_PUBLIC ReadPublic(const TPM_HANDLE& object);
    TPMT_SIGNATURE Sign(const TPM_HANDLE& key, const HashResult& hash, TPM_ALG scheme, TPM_ALG schemeHash);
    void VerifySignature(const TPM_HANDLE& key, const TPM2B_DIGEST& digest, const TPMT_SIGNATURE& signature);
    CapabilityResult GetCapability(TPM_CAP capability, std::uint32_t property, std::uint32_t count);
    void FlushContext(const TPM_HANDLE& object);
    void DictionaryAttackLockReset(const TPM_HANDLE& lockout);

    /// Notes an unexpected TPM error in the TPM log, unless its text has 1023 bytes or more.
    static void DebugInfoPrint(const std::string& message);

private:
    template <class Command>
    void Dispatch(const char* name, Command command);

    TpmTbsDevice* m_device = nullptr;
    bool m_allowErrors = false;
    TPM_RC m_lastResponseCode = TPM_RC_SUCCESS;
};

} // namespace TpmCpp
