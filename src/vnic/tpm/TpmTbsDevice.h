#pragma once

#include "foundation/Secret.h"

#include <tss2/tss2_sys.h>

#include <string>

namespace TpmCpp {

/// A connection to the host's TPM, closed with the object. It is used by one thread at a time.
class TpmTbsDevice {
public:
    TpmTbsDevice() = default;
    ~TpmTbsDevice() { Close(); }

    TpmTbsDevice(const TpmTbsDevice&) = delete;
    TpmTbsDevice& operator=(const TpmTbsDevice&) = delete;

    /// Takes the first of the host's routes that works. A host without a TPM gives false and leaves no trace; a
    /// route that looks usable and then fails is noted in the TPM log.
    bool Connect();
    void Close() noexcept;

    /// What commands are sent through; null while closed.
    TSS2_SYS_CONTEXT* Context() noexcept;

private:
    TSS2_RC Open(const std::string& tcti);

    TSS2_TCTI_CONTEXT* m_transport = nullptr;
    secret::Bytes m_context; // keeps the last response, which may be key material
};

} // namespace TpmCpp
