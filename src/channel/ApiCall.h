// What the exported functions of the channel API have in common.
#pragma once

#include "channel/ChannelRecord.h"
#include "foundation/Trace.h"

namespace PELL {

/// Whether the module is between its first PellInitialize and its last PellTerminate.
bool IsInitialized();

/// Traces a call's start and end, and checks its arguments. The first check that fails is logged and becomes the
/// status; those behind it are skipped.
///
///     ApiCall call("PellSend", channel);
///     if (call.Require(packet != nullptr, "pPacket == NULL").Refused())
///         return call.Status();
class ApiCall {
public:
    /// Checks that the module is initialised.
    explicit ApiCall(const char* function);

    /// Checks the handle too.
    ApiCall(const char* function, HCHANNEL channel);

    ApiCall& Require(bool condition, const char* violation);

    bool Refused() const { return m_status != PELLERR_Success; }
    PELLERR Status() const { return m_status; }

private:
    trace::Scope m_scope;
    const char* m_function;
    PELLERR m_status = PELLERR_Success;
};

inline ApiCall::ApiCall(const char* function) : m_scope(function), m_function(function)
{
    if (!IsInitialized()) {
        m_status = PELLERR_NotReady;
        VQ_LOG(Error, "%s: PELL module is not initialized, returing %u\n", function, m_status);
    }
}

inline ApiCall::ApiCall(const char* function, HCHANNEL channel) : ApiCall(function)
{
    if (Refused())
        return;
    if (channel == nullptr) {
        m_status = PELLERR_InvalidParameter;
        VQ_LOG(Error, "%s: Invalid parameter: hChannel == NULL, returning %u\n", function, m_status);
    } else if (channel->Signature != OpenSignature) {
        m_status = PELLERR_InvalidParameter;
        VQ_LOG(Error, "%s: Invalid HCHANNEL: %p, returing PELLERR_InvalidParameter (%u)\n", function,
               static_cast<void*>(channel), m_status);
    }
}

inline ApiCall& ApiCall::Require(bool condition, const char* violation)
{
    if (!Refused() && !condition) {
        m_status = PELLERR_InvalidParameter;
        VQ_LOG(Error, "%s: Invalid parameter: %s, returing PELLERR_InvalidParameter (%u)\n", m_function, violation,
               m_status);
    }
    return *this;
}

} // namespace PELL
