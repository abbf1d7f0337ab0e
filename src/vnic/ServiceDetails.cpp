// The three sources of the service's address.

#include <redozuzo/vnic/VNIC.hpp>

#include "foundation/Trace.h"
#include "platform/Host.h"
#include "vnic/HostInterface.h"

#include <redozuzo/vnic/TPMStringUtil.hpp>

namespace Zarn::VNIC {
namespace {

void LogError(const char* message)
{
    VQ_LOG(Error, "VNIC::GetServiceDetails(), ErrorMessage: %s\n", message);
}

void LogWarning(const char* message)
{
    VQ_LOG(Warning, "VNIC::GetServiceDetails(), WarnMessage: %s\n", message);
}

/// Whether the text is exactly `count` acceptable groups, with the separator between them.
bool HasGroups(std::string_view text, char separator, int count, bool (*accepts)(std::string_view group))
{
    for (; count > 1; --count) {
        const std::size_t end = text.find(separator);
        if (end == std::string_view::npos || !accepts(text.substr(0, end)))
            return false;
        text.remove_prefix(end + 1);
    }
    return accepts(text);
}

bool IsOctet(std::string_view group)
{
    if (group.empty() || !std::all_of(group.begin(), group.end(), text::IsDigit))
        return false;
    if (group[0] == '0')
        return group.size() == 1;
    return group.size() < 3 || (group.size() == 3 && group <= "255");
}

bool IsHexGroup(std::string_view group)
{
    return !group.empty() && group.size() <= 4 && std::all_of(group.begin(), group.end(), text::IsHexDigit);
}

std::optional<ServiceDetails> FromSmbios()
{
    VQ_LOG(Info, "VNIC::GetServiceDetails(), Using SMBIOS\n");
    const auto info = HostRedfishInfo();
    if (!info) {
        LogError("VNIC::Exists returned false");
        return std::nullopt;
    }
    ServiceDetails service = info->Service();
    if (service.port == 0)
        service.port = DefaultServicePort;
    return service;
}

ServiceDetails FromDefault()
{
    VQ_LOG(Info, "VNIC::GetServiceDetails(), Using DefaultIP\n");
    const host::ServiceAddress service = host::DefaultService();
    return {IPFormat::IPv4, vqstl::CStrA(service.address), service.port};
}

std::uint32_t PortFromEnvironment()
{
    vqstl::CStrA value;
    if (!value.LoadEnvironmentVariable("VQS_VNIC_SERVICE_PORT")) {
        LogWarning("Environment Variable: VQS_VNIC_SERVICE_PORT not found, using default");
        return DefaultServicePort;
    }
    int port = 0;
    if (TPMStringUtil::SafeStoi(value, port) != 0 || port < 1 || port > UINT16_MAX) {
        LogError("Unable to get port from VQS_VNIC_SERVICE_PORT value, using default");
        return DefaultServicePort;
    }
    return static_cast<std::uint32_t>(port);
}

std::optional<ServiceDetails> FromEnvironment()
{
    VQ_LOG(Info, "VNIC::GetServiceDetails(), Using EnvVariable\n");
    vqstl::CStrA address;
    if (!address.LoadEnvironmentVariable("VQS_VNIC_SERVICE_IP")) {
        LogWarning("Environment Variable: VQS_VNIC_SERVICE_IP not found");
        return std::nullopt;
    }
    const IPFormat format = GetIPFormat(address);
    if (format == IPFormat::None) {
        VQ_LOG(Error, "VNIC::GetServiceDetails(), ErrorMessage: %s, value:%s\n",
               "Unknown IP Format in Environment Variable: VQS_VNIC_SERVICE_IP", address.c_str());
        return std::nullopt;
    }
    return ServiceDetails{format, address, PortFromEnvironment()};
}

std::optional<ServiceDetails> From(ServiceDetailsSource source)
try {
    switch (source) {
    case ServiceDetailsSource::SMBIOS:
        return FromSmbios();
    case ServiceDetailsSource::DefaultIP:
        return FromDefault();
    case ServiceDetailsSource::EnvVariable:
        return FromEnvironment();
    }
    LogError("Source not yet implemented ");
    return std::nullopt;
} catch (const std::exception& exception) {
    VQ_LOG(Error, "VNIC::GetServiceDetails(), ErrorMessage: Generic Exception %s\n", exception.what());
    return std::nullopt;
}

} // namespace

IPFormat GetIPFormat(const vqstl::CStrA& address) noexcept
{
    if (HasGroups(address, '.', 4, IsOctet))
        return IPFormat::IPv4;
    return HasGroups(address, ':', 8, IsHexGroup) ? IPFormat::IPv6 : IPFormat::None;
}

void GetServiceDetails(ServiceDetailsSource source, ServiceDetails& details, bool& found)
{
    std::optional<ServiceDetails> service = From(source);
    found = service.has_value();
    details = std::move(service).value_or(ServiceDetails());
}

} // namespace Zarn::VNIC
