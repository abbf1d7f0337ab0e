// The engine's connection to the TPM, and the recovery of a TPM that others have left in a bad state.

#include "vnic/tokenstore/TPMUtility.h"

#include "foundation/Trace.h"
#include "vnic/Operation.h"

using namespace TpmCpp;

namespace Zarn::VNIC {

bool TPMUtility::ConnectTPM(const vqstl::CStrA& hostAppId) noexcept
{
    const Operation op(hostAppId, TPM_UTILITY, "ConnectTPM");
    if (IsConnected()) {
        op.Warning("Already Connected !");
        return true;
    }
    try {
        if (TakeSemaphore(op) && OpenDevice(op))
            return true;
    } catch (...) {
        op.Caught();
    }
    CleanUpResource();
    return false;
}

bool TPMUtility::TakeSemaphore(const Operation& op)
{
    m_semaphore = std::make_unique<CTPMSemaphore>(&op.Logger());
    if (!m_semaphore->IsSemaphoreHandleCreated())
        return op.Fail("Semaphore object or CreateSeamphore creation failed.", false);
    if (m_semaphore->WaitSignal(&op.Logger()) != 0)
        return op.Fail("Semaphore WaitSignal failed.", false);
    op.Info("Semaphore object grabbed successfully.");
    return true;
}

bool TPMUtility::OpenDevice(const Operation& op)
{
    auto device = std::make_unique<TpmTbsDevice>();
    if (!device->Connect())
        return op.Fail("TPM_ConnectTPMFailed", false);
    m_device = std::move(device);
    m_tpm.Bind(m_device.get());
    return true;
}

void TPMUtility::DisconnectTPM(const vqstl::CStrA& hostAppId) noexcept
{
    const Operation op(hostAppId, TPM_UTILITY, "DisconnectTPM");
    if (!IsConnected()) {
        op.Warning("Already Disconnected !");
        return;
    }
    m_tpm.Bind(nullptr);
    m_device.reset();
    if (m_semaphore && m_semaphore->IsSemaphoreHandleCreated()) {
        m_semaphore->ReleaseSignal(&op.Logger());
        op.Info("Semaphore object released successfully.");
    }
    CleanUpResource();
}

void TPMUtility::RecoverTPM(const vqstl::CStrA& hostAppId)
{
    const Operation op(hostAppId, TPM_UTILITY, "RecoverTPM");
    if (!IsConnected()) {
        op.Error("TPM is not connected !");
        return;
    }
    try {
        m_tpm.AllowErrors().DictionaryAttackLockReset({TPM_RH_LOCKOUT});
        if (!LastCommandFailed())
            op.Info("DictionaryAttackLockReset Success");
        CleanHandlesOfType(hostAppId, TPM_HT_TRANSIENT, 0, TPM2_HR_HANDLE_MASK);
    } catch (const std::exception&) {
        op.Caught("Generic exception ");
    }
}

void TPMUtility::CleanHandlesOfType(const vqstl::CStrA& hostAppId, TPM_HT type, std::uint32_t first, std::uint32_t end)
{
    const Operation op(hostAppId, TPM_UTILITY, "CleanHandlesOfType");
    try {
        if (const unsigned cleaned = FlushRange(op, type, first, end); cleaned > 0)
            op.Info("Cleaned %u %s dangling handle", cleaned, EnumToStr(type).c_str());
        else
            op.Info("No dangling %s handle", EnumToStr(type).c_str());
    } catch (const std::exception&) {
        op.Caught("Generic exception ");
    }
}

unsigned TPMUtility::FlushRange(const Operation& op, TPM_HT type, std::uint32_t first, std::uint32_t end)
{
    const std::uint32_t base = std::uint32_t{type} << TPM2_HR_SHIFT;
    unsigned cleaned = 0;
    for (std::uint32_t next = first; next < end;) {
        const auto page = m_tpm.AllowErrors().GetCapability(TPM_CAP_HANDLES, base + next, end - next);
        if (LastCommandFailed()) {
            op.Error("GetCapability Failed TPM::RC:%s", LastResponseName().c_str());
            break;
        }
        if (page.data.capability != TPM_CAP_HANDLES) {
            op.Error("dynamic_cast failed ");
            break;
        }

        const std::uint32_t pageStart = next;
        for (const std::uint32_t handle : std::span(page.data.data.handles.handle, page.data.data.handles.count)) {
            const std::uint32_t index = handle & TPM2_HR_HANDLE_MASK;
            if (index >= end)
                return cleaned;
            if (type == TPM_HT_TRANSIENT && Flush(op, handle))
                ++cleaned;
            next = index + 1;
        }
        if (page.moreData == TPM2_NO || next <= pageStart)
            break;
    }
    return cleaned;
}

bool TPMUtility::Flush(const Operation& op, std::uint32_t handle)
{
    m_tpm.AllowErrors().FlushContext({handle});
    if (!LastCommandFailed())
        return true;
    VQ_LOG(Error,
           "TPMUtility::CleanHandlesOfType: hostAppId: %s, FlushContext Failed, handle  0x%08X: TPM::RC:\"%s\"\n",
           op.ShortKey(), handle, LastResponseName().c_str());
    return false;
}

} // namespace Zarn::VNIC
