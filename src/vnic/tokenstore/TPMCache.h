#pragma once

#include "vnic/tpm/Types.h"

#include <atomic>
#include <mutex>

namespace Zarn::VNIC {

/// Room for one TPM handle that the whole process shares. GetInstance is safe from any thread; the handle has no
/// lock of its own.
class TPMCache {
public:
    /// Made on first use and never destroyed, so that it still serves while the process exits.
    static TPMCache* GetInstance();

    bool IsNvHandleCached() const noexcept { return m_nvHandleCached; }
    TpmCpp::TPM_HANDLE& GetNvHandle() noexcept { return m_nvHandle; }
    void SetNvHandle(const TpmCpp::TPM_HANDLE& handle);

private:
    TPMCache() = default;

    static inline std::atomic<TPMCache*> tpmCachePtr{nullptr};
    static inline std::mutex mtx;

    TpmCpp::TPM_HANDLE m_nvHandle;
    bool m_nvHandleCached = false;
};

} // namespace Zarn::VNIC
