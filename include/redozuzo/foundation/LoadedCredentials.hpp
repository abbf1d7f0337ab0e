#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/Credentials.h>

namespace vqsrv {

/// Owns a loaded credentials record, which starts out zeroed. Used by one thread at a time.
class REDOZUZO_API LoadedCredentials {
public:
    LoadedCredentials() noexcept = default;
    ~LoadedCredentials() { Clear(); }

    LoadedCredentials(const LoadedCredentials&) = delete;
    LoadedCredentials& operator=(const LoadedCredentials&) = delete;

    /// Replaces the record with what ProcessCredentials makes of `input`, and gives its result. The earlier
    /// credentials are gone even after a failure.
    VQSRV_RC Load(const VQSRV_CREDENTIALS& input)
    {
        if (&input == &m_record)
            return VQSRV_RC_Success;
        Clear();
        return ProcessCredentials(&input, &m_record);
    }

    void Clear() noexcept { FreeLoadedCredentials(&m_record); }

    const VQSRV_CREDENTIALS& operator*() const noexcept { return m_record; }
    const VQSRV_CREDENTIALS* operator->() const noexcept { return &m_record; }
    const VQSRV_CREDENTIALS* Get() const noexcept { return &m_record; }

private:
    VQSRV_CREDENTIALS m_record;
};

} // namespace vqsrv
