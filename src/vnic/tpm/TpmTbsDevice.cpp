#include "vnic/tpm/TpmTbsDevice.h"

#include "foundation/Owned.h"
#include "platform/Host.h"
#include "vnic/tpm/Logger.h"

#include <tss2/tss2_rc.h>
#include <tss2/tss2_tctildr.h>

#include <dlfcn.h>
#include <fcntl.h>

namespace TpmCpp {
namespace {

bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

/// Only opening tells whether a device that serves one user at a time is taken.
bool Opens(const std::string& path)
{
    return static_cast<bool>(owned::Descriptor(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)));
}

bool HasModule(const std::string& tcti)
{
    const std::string file = "libtss2-tcti-" + tcti.substr(0, tcti.find(':')) + ".so.0";
    return owned::Ptr<void, ::dlclose>(::dlopen(file.c_str(), RTLD_LAZY)) != nullptr;
}

bool LooksUsable(const host::TpmRoute& route)
{
    return (route.mustExist.empty() || Exists(route.mustExist)) && (route.mustOpen.empty() || Opens(route.mustOpen)) &&
           HasModule(route.tcti);
}

} // namespace

bool TpmTbsDevice::Connect()
{
    Close();
    for (const host::TpmRoute& route : host::TpmRoutes()) {
        if (!LooksUsable(route))
            continue;
        const TSS2_RC result = Open(route.tcti);
        if (result == TSS2_RC_SUCCESS)
            return true;
        Close();
        Logger::getInstance().TPMLogMessage(DBGLevel::Error, "TpmTbsDevice::Connect", "%s: %s", route.tcti.c_str(),
                                            Tss2_RC_Decode(result));
    }
    return false;
}

void TpmTbsDevice::Close() noexcept
{
    if (Context() != nullptr)
        Tss2_Sys_Finalize(Context());
    m_context = secret::Bytes();
    if (m_transport != nullptr)
        Tss2_TctiLdr_Finalize(&m_transport);
}

TSS2_SYS_CONTEXT* TpmTbsDevice::Context() noexcept
{
    return m_context.empty() ? nullptr : reinterpret_cast<TSS2_SYS_CONTEXT*>(m_context.data());
}

TSS2_RC TpmTbsDevice::Open(const std::string& tcti)
{
    if (const TSS2_RC result = Tss2_TctiLdr_Initialize(tcti.c_str(), &m_transport); result != TSS2_RC_SUCCESS)
        return result;

    m_context.resize(Tss2_Sys_GetContextSize(0));
    TSS2_ABI_VERSION version = TSS2_ABI_VERSION_CURRENT;
    return Tss2_Sys_Initialize(Context(), m_context.size(), m_transport, &version);
}

} // namespace TpmCpp
