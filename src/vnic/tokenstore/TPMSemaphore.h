#pragma once

#include <redozuzo/vnic/TPMLogger.hpp>

namespace Zarn::VNIC {

/// The lock that is taken around the use of the TPM. On this platform it excludes nobody: every operation says so,
/// unless the logger is null, and succeeds.
class CTPMSemaphore {
public:
    explicit CTPMSemaphore(const TPMLogger* logger) noexcept
    {
        Say(logger, "Semaphore object is not implemented for VMWare");
    }

    virtual ~CTPMSemaphore() = default;

    bool IsSemaphoreHandleCreated() const noexcept { return true; }

    /// 0 for success.
    int WaitSignal(const TPMLogger* logger) const noexcept
    {
        Say(logger, "Semaphore lock operation is not implemented for VMWare");
        return 0;
    }

    void ReleaseSignal(const TPMLogger* logger) const noexcept
    {
        Say(logger, "ReleaseSignal is not implemented for VMWare");
    }

private:
    static void Say(const TPMLogger* logger, const char* message) noexcept
    {
        if (logger != nullptr)
            logger->LogMessage(TPMDebugLevel::Info, message);
    }
};

} // namespace Zarn::VNIC
