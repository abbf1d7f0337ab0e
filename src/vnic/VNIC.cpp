// The search for a service that answers.

#include <redozuzo/vnic/VNIC.hpp>

#include "foundation/Trace.h"
#include "platform/Host.h"
#include "vnic/Connectivity.h"

#include <array>
#include <exception>

namespace Zarn::VNIC {
namespace {

constexpr std::array SearchOrder{ServiceDetailsSource::SMBIOS, ServiceDetailsSource::DefaultIP,
                                 ServiceDetailsSource::EnvVariable};
constexpr int AttemptsPerSource = 3;
constexpr std::chrono::seconds RetryPause{10};

bool Answers(const ServiceDetails& service)
{
    for (int attempt = 1; !VerifyConnectivity(service); ++attempt) {
        if (attempt == AttemptsPerSource)
            return false;
        VQ_LOG(Info, "VerifyConnectivity failed. Retrying %d.\n", attempt);
        host::Sleep(RetryPause);
    }
    VQ_LOG(Info, "VNIC::GetServiceDetails(), Message :VerifyConnectivity Success \n");
    return true;
}

VQSRV_RC SearchSources(ServiceDetails& service)
{
    for (const ServiceDetailsSource source : SearchOrder) {
        bool found = false;
        GetServiceDetails(source, service, found);
        if (found && !service.address.empty() && Answers(service))
            return VQSRV_RC_Success;
    }
    VQ_LOG(Info, "VNIC::ReadyToUse : End \n");
    return VQSRV_RC_VNICConnectFailure;
}

/// ReadyToUse, which on success also tells the service. Each caller gets the result of its own search.
VQSRV_RC FindService(ServiceDetails& service) noexcept
try {
    VQ_LOG(Info, "VNIC::ReadyToUse : Start \n");
    if (!isUserAdmin()) {
        VQ_LOG(Error, "VNIC::ReadyToUse : Not running as root on Linux.\n");
        return VQSRV_RC_InsufficientPrivileges;
    }
    VQ_LOG(Info, "VNIC::ReadyToUse : Running as root on Linux.\n");
    return SearchSources(service);
} catch (const std::exception& exception) {
    VQ_LOG(Error, "VNIC::ReadyToUse : Generic Exception %s\n", exception.what());
    return VQSRV_RC_ExceptionCaught;
} catch (...) {
    VQ_LOG(Error, "VNIC::ReadyToUse : Unknown Exception\n");
    return VQSRV_RC_ExceptionCaught;
}

} // namespace

bool isUserAdmin()
{
    return host::IsRoot();
}

VQSRV_RC ReadyToUse(bool /*unused*/) noexcept
{
    ServiceDetails service;
    return FindService(service);
}

VQSRV_RC ConfigureOSNetworkStack()
{
    VQ_LOG(Info, "ConfigureOSNetworkStack() start\n");
    if (!Exists())
        return VQSRV_RC_NotFound;
    return ReadyToUse() == VQSRV_RC_Success ? VQSRV_RC_Success : VQSRV_RC_NotSupported;
}

vqstl::CStrA GetIPAddress()
{
    VQ_LOG(Info, "VNIC::GetIPAddress() start\n");
    if (ServiceDetails service; FindService(service) == VQSRV_RC_Success)
        return std::move(service.address);
    VQ_LOG(Error, "VNIC::GetIPAddress(), ErrorMessage: ReadyToUse failed\n");
    return {};
}

std::uint32_t GetServicePort()
{
    VQ_LOG(Info, "GetServicePort() start\n");
    if (ServiceDetails service; FindService(service) == VQSRV_RC_Success)
        return service.port;
    VQ_LOG(Error, "VNIC::GetServicePort(), ErrorMessage: ReadyToUse failed\n");
    return DefaultServicePort;
}

} // namespace Zarn::VNIC
