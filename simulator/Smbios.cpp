#include "simulator/Smbios.h"

#include <stdexcept>

#include <arpa/inet.h>

namespace sim {
namespace {

/// The address's format byte, and its 16 bytes behind that.
void PutAddress(Packet& data, std::size_t offset, const std::string& address)
{
    const bool isIPv6 = address.find(':') != std::string::npos;
    Bytes bytes(16);
    if (::inet_pton(isIPv6 ? AF_INET6 : AF_INET, address.c_str(), bytes.data()) != 1)
        throw std::invalid_argument(address);
    data.Put8(offset, isIPv6 ? 2 : 1).Put(offset + 1, bytes);
}

} // namespace

SmbiosRecord& SmbiosRecord::String(std::size_t offset, std::string text)
{
    strings.push_back(std::move(text));
    formatted.Put8(offset, strings.size());
    return *this;
}

SmbiosRecord& SmbiosRecord::Put(std::size_t offset, const Bytes& data)
{
    formatted.Put(offset, data);
    return *this;
}

Bytes RedfishOverIp::Encode() const
{
    Packet data;
    PutAddress(data, 17, hostAddress);
    PutAddress(data, 51, serviceAddress);
    data.Put16(84, servicePort).Put8(90, hostName.size()).Put(91, hostName);
    return Packet().Put8(0, 4).Put8(1, data.bytes.size()).Put(2, data.bytes).bytes;
}

SmbiosRecord& Smbios::Add(std::uint8_t type, std::uint8_t length)
{
    const std::size_t handle = 0x0100 + m_records.size();
    SmbiosRecord& record = m_records.emplace_back();
    record.formatted.bytes.resize(length);
    record.formatted.Put8(0, type).Put8(1, length).Put16(2, handle);
    return record;
}

SmbiosRecord& Smbios::AddSystem(const Bytes& uuid)
{
    return Add(1, 27).String(4, "Vqs Systems").String(5, "Simulated Server").Put(8, uuid);
}

SmbiosRecord& Smbios::AddHostInterface(const std::vector<Bytes>& protocols)
{
    constexpr std::size_t DeviceDataLength = 8;
    Packet body;
    body.Put8(0, 0x40).Put8(1, DeviceDataLength).Put8(2, 2).Put8(2 + DeviceDataLength, protocols.size());
    for (const Bytes& protocol : protocols)
        body.Put(body.bytes.size(), protocol);

    const std::size_t length = 4 + body.bytes.size();
    if (length > UINT8_MAX)
        throw std::length_error("too many protocol records for one structure");
    return Add(42, static_cast<std::uint8_t>(length)).Put(4, body.bytes);
}

Bytes Smbios::Encode() const
{
    std::string table;
    for (const SmbiosRecord& record : m_records) {
        table += ToText(record.formatted.bytes);
        for (const std::string& text : record.strings)
            table += text + '\0';
        table.append(record.strings.empty() ? 2 : 1, '\0');
    }
    return ToBytes(table);
}

void Smbios::Install(const Disk& disk, std::span<const std::uint8_t> table)
{
    Packet file;
    file.Put(0, "_SM_").Put8(5, 31).Put(16, "_DMI_").Put16(22, table.size()).Put8(30, 0x28).Put(31, table);
    disk.Write(Path, ToText(file.bytes));
}

} // namespace sim
