#pragma once

#include "vnic/Operation.h"
#include "vnic/tokenstore/TPMCache.h"
#include "vnic/tokenstore/TPMResponseForm.h"
#include "vnic/tokenstore/TPMSemaphore.h"
#include "vnic/tpm/Tpm2.h"

#include <memory>

namespace Zarn::VNIC {

/// The base of a token-store engine: the connection to the TPM, the token cipher and signing. Where the tokens are
/// kept is left to the derived class. An engine serves one request on one thread. A `hostAppId` argument only names
/// the log context; a form receives its result in `result`.
class TPMUtility {
public:
    virtual ~TPMUtility() = default;

    virtual void SaveAppToken(SaveAppTokenRespForm& form) = 0;
    virtual void RetrieveAppToken(RetrieveAppTokenRespForm& form) = 0;
    virtual void RemoveAppToken(RemoveAppTokenRespForm& form) = 0;
    virtual void GetAppIdsInBlob(TPMResponseForm& form, std::vector<vqstl::CStrA>& ids) = 0;

    /// Whether the TPM is connected afterwards. Connecting or disconnecting twice only logs a warning.
    bool ConnectTPM(const vqstl::CStrA& hostAppId) noexcept;
    void DisconnectTPM(const vqstl::CStrA& hostAppId) noexcept;
    void CleanUpResource() noexcept { m_semaphore.reset(); }

    /// The token cipher: AES-256 in CFB mode under SHA-256(stored key, the server's UUID as text, salt). It runs on
    /// the host and needs no connection. An IV that is not 16 bytes long gives VQSRV_RC_ExceptionCaught.
    static void EncryptDecrypt(EncryptDecryptResponseForm& form);

    /// Connects, signs with the attestation key, has the TPM verify the signature, and disconnects. A TPM without
    /// the key is a success that leaves `iakPresent` false.
    void Sign(SignResponseForm& form) noexcept;

    /// Base64 in lines of 64 characters, the last without a line feed. No bytes give no text.
    static bool EncodeToBase64(const vqstl::CStrA& hostAppId, wire::ByteSpan bytes, std::vector<std::uint8_t>& text);

    /// Ends a dictionary-attack lockout and flushes all transient objects. The caller connects first.
    void RecoverTPM(const vqstl::CStrA& hostAppId);

    /// Goes through the handles of a type from index `first` up to, not including, `end`. Only transient objects
    /// are flushed.
    void CleanHandlesOfType(const vqstl::CStrA& hostAppId, TpmCpp::TPM_HT type, std::uint32_t first, std::uint32_t end);

protected:
    TpmCpp::Tpm2& Tpm() noexcept { return m_tpm; }

    /// Puts the result of work that connects the TPM into the form. An exception disconnects the TPM and is logged;
    /// a standard one gives VQSRV_RC_ExceptionCaught, and any other leaves the form's result as it is.
    template <class Work>
    void GuardConnection(const Operation& op, TPMResponseForm& form, Work work) noexcept
    try {
        form.result = work();
    } catch (const std::exception&) {
        DisconnectTPM(form.hostAppId);
        form.result = op.Caught();
    } catch (...) {
        DisconnectTPM(form.hostAppId);
        op.Caught();
    }

private:
    bool TakeSemaphore(const Operation& op);
    bool OpenDevice(const Operation& op);

    VQSRV_RC SignAndDisconnect(const Operation& op, SignResponseForm& form);

    unsigned FlushRange(const Operation& op, TpmCpp::TPM_HT type, std::uint32_t first, std::uint32_t end);
    bool Flush(const Operation& op, std::uint32_t handle);

    bool IsConnected() const noexcept { return m_device != nullptr; }
    bool LastCommandFailed() const noexcept { return m_tpm.LastResponseCode() != TpmCpp::TPM_RC_SUCCESS; }
    std::string LastResponseName() const { return TpmCpp::EnumToStr(m_tpm.LastResponseCode()); }

    std::unique_ptr<TpmCpp::TpmTbsDevice> m_device;
    TpmCpp::Tpm2 m_tpm;
    [[maybe_unused]] TPMCache* m_cache = TPMCache::GetInstance();
    std::unique_ptr<CTPMSemaphore> m_semaphore;
};

} // namespace Zarn::VNIC
