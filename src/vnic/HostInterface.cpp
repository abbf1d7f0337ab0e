#include "vnic/HostInterface.h"

#include "foundation/Trace.h"

#include <mutex>

#include <arpa/inet.h>

namespace Zarn::VNIC {
namespace {

namespace Interface {
constexpr wire::U8 Type{4};
constexpr wire::U8 DataLength{5};
constexpr wire::U8 DeviceType{6}; // the first byte of the data; the protocol list follows the last
constexpr std::uint8_t NetworkType = 0x40;
constexpr std::uint8_t UsbDevice = 2;
constexpr std::size_t MinUsbDataLength = 8;
} // namespace Interface

namespace ProtocolList {
constexpr wire::U8 Count{0};
constexpr wire::Tail First{1};
} // namespace ProtocolList

namespace Protocol {
constexpr wire::U8 Type{0};
constexpr wire::U8 DataLength{1};
constexpr wire::Tail Data{2};
constexpr std::uint8_t RedfishOverIpType = 4;
} // namespace Protocol

namespace RedfishOverIp {
constexpr wire::U8 HostAddressFormat{17};
constexpr wire::Bytes<16> HostAddress{18};
constexpr wire::U8 ServiceAddressFormat{51};
constexpr wire::Bytes<16> ServiceAddress{52};
constexpr wire::U16 ServicePort{84};
constexpr wire::U8 HostNameLength{90};
constexpr wire::Tail HostName{91};
constexpr std::size_t MinLength = 92;
} // namespace RedfishOverIp

std::mutex s_Lock;
std::optional<RedfishInfo> s_pRedfishInfo;

std::nullopt_t Reject(const char* reason)
{
    VQ_LOG(Error, "VNIC::Exists, ErrorMessage: %s\n", reason);
    return std::nullopt;
}

bool IsRedfishOverIPv4(std::uint8_t type, wire::View data)
{
    return type == Protocol::RedfishOverIpType && data.Size() >= RedfishOverIp::MinLength &&
           IPFormat{data[RedfishOverIp::ServiceAddressFormat]} == IPFormat::IPv4;
}

std::optional<wire::View> ChooseProtocol(wire::View list)
{
    wire::View record = list.At(ProtocolList::First);
    for (unsigned left = list[ProtocolList::Count]; left != 0; --left) {
        const auto data = record.Take(Protocol::Data, record[Protocol::DataLength]);
        if (!data)
            break;
        if (IsRedfishOverIPv4(record[Protocol::Type], wire::View(*data)))
            return wire::View(*data);
        record = record.At(wire::Tail{Protocol::Data.offset + data->size()});
    }
    return std::nullopt;
}

vqstl::CStrA FormatAddress(IPFormat format, const std::array<std::uint8_t, 16>& bytes)
{
    const trace::Scope scope("FormatAddress");
    char text[INET6_ADDRSTRLEN] = "";
    if (format == IPFormat::IPv4)
        return vqstl::CStrA::Format("%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    if (format == IPFormat::IPv6 && ::inet_ntop(AF_INET6, bytes.data(), text, sizeof text) == nullptr)
        return "[0::0]";
    return vqstl::CStrA(std::string_view(text));
}

} // namespace

std::optional<RedfishInfo> RedfishInfo::Find(vqsrv::SMBIOS& table)
{
    const vqsrv::SMBIOS_RECORD* record = table.GetRecordByType(vqsrv::SMBIOS_HostInterface, 0);
    if (record == nullptr)
        return Reject("No Type 42 SMBIOS Record present");

    const wire::View fields(record->formatted);
    const std::size_t dataLength = fields[Interface::DataLength];
    if (fields[Interface::Type] != Interface::NetworkType || dataLength == 0)
        return Reject("Type 42 SMBIOS Record, Not a Network Interface");
    if (fields[Interface::DeviceType] != Interface::UsbDevice || dataLength < Interface::MinUsbDataLength)
        return Reject("Type 42 SMBIOS Record, Not a USB Interface");

    const auto data = ChooseProtocol(fields.At(wire::Tail{Interface::DeviceType.offset + dataLength}));
    if (!data)
        return Reject("No IPv4 protocol");
    return RedfishInfo(*data);
}

ServiceDetails RedfishInfo::Service() const
{
    const IPFormat format{m_data[RedfishOverIp::ServiceAddressFormat]};
    return {format, FormatAddress(format, m_data[RedfishOverIp::ServiceAddress]), m_data[RedfishOverIp::ServicePort]};
}

vqstl::CStrA RedfishInfo::ServiceHostName() const
{
    const auto name = m_data.Take(RedfishOverIp::HostName, m_data[RedfishOverIp::HostNameLength]);
    return name ? vqstl::CStrA(text::UpToZero(wire::AsText(*name))) : vqstl::CStrA();
}

vqstl::CStrA RedfishInfo::HostAddress() const
{
    return FormatAddress(IPFormat{m_data[RedfishOverIp::HostAddressFormat]}, m_data[RedfishOverIp::HostAddress]);
}

std::optional<RedfishInfo> HostRedfishInfo()
try {
    VQ_LOG(Info, "VNIC::Exists() start\n");
    const std::lock_guard lock(s_Lock);
    if (!s_pRedfishInfo) {
        s_pRedfishInfo = RedfishInfo::Find(vqsrv::SMBios);
        if (s_pRedfishInfo)
            VQ_LOG(Info, "VNIC::Exists() end\n");
    }
    return s_pRedfishInfo;
} catch (const std::exception& exception) {
    VQ_LOG(Error, "VNIC::Exists(), ErrorMessage: Generic Exception %s\n", exception.what());
    return std::nullopt;
}

bool Exists()
{
    return HostRedfishInfo().has_value();
}

vqstl::CStrA GetFQDN()
{
    const trace::Scope scope("GetFQDN");
    const auto info = HostRedfishInfo();
    return info ? info->ServiceHostName() : vqstl::CStrA();
}

vqstl::CStrA GetHostAddress()
{
    const trace::Scope scope("GetHostAddress");
    const auto info = HostRedfishInfo();
    return info ? info->HostAddress() : vqstl::CStrA();
}

vqstl::CStrA GetDeviceID()
{
    const trace::Scope scope("GetDeviceID");
    Exists();
    return {};
}

vqstl::CStrA GetSubnet()
{
    const trace::Scope scope("GetSubnet");
    Exists();
    return {};
}

} // namespace Zarn::VNIC
