#include "vnic/tokenstore/TPMCache.h"

namespace Zarn::VNIC {

TPMCache* TPMCache::GetInstance()
{
    if (tpmCachePtr == nullptr) {
        const std::lock_guard lock(mtx);
        if (tpmCachePtr == nullptr)
            tpmCachePtr = new TPMCache;
    }
    return tpmCachePtr;
}

void TPMCache::SetNvHandle(const TpmCpp::TPM_HANDLE& handle)
{
    m_nvHandle = handle;
    m_nvHandleCached = true;
}

} // namespace Zarn::VNIC
