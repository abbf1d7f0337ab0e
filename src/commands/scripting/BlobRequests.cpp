#include <redozuzo/commands/Scripting.h>

#include "commands/BlobLayout.h"
#include "commands/scripting/Builder.h"

using scripting::BeginRequest;

namespace {

constexpr std::uint16_t StatusCommandCode = 0x0002;

constexpr std::size_t CreateSize = wire::End(blob::CreateRequest::IfNoneMatch);
constexpr std::size_t InfoSize = blob::Request::IfMatch.offset;
constexpr std::size_t ConditionalSize = wire::End(blob::Request::IfMatch);
constexpr std::size_t ReadSize = wire::End(blob::ReadRequest::IfMatch);
constexpr std::size_t RestBlobSize = blob::RestRequest::RequestId.offset + sizeof(OXBY::CMD::BLOB::ID);
constexpr std::size_t ListSize = 41;

/// The size field of a delete or finalize request. It stops short of the condition text.
constexpr std::size_t UnconditionalSize = 64;

wire::Writer BeginBlobRequest(std::span<std::uint8_t> packet, std::size_t size, blob::SubCommand subCommand,
                              const char* name, const char* nameSpace)
{
    return blob::Address(BeginRequest(packet, size, blob::CommandCode), subCommand, nameSpace, name);
}

wire::Writer BeginRestRequest(std::span<std::uint8_t> packet, std::size_t size, bool inBlob, std::uint32_t length)
{
    const wire::Writer request = BeginRequest(packet, size, blob::CommandCode);
    request.Set(blob::Request::SubCommand, blob::Rest);
    request.Set(blob::RestRequest::InBlob, inBlob ? 1 : 0);
    request.Set(blob::RestRequest::Length, length);
    return request;
}

} // namespace

uint8_t* create_not_blobentry(const char* name, const char* nameSpace)
{
    static std::uint8_t s_Packet[CreateSize];
    const wire::Writer request = BeginBlobRequest(s_Packet, CreateSize, blob::Create, name, nameSpace);
    blob::WriteHeader(request.At(blob::CreateRequest::Header), {.contentType = "text/plain",
                                                                .contentEncoding = "ascii",
                                                                .eTag = "12345",
                                                                .creator = "python",
                                                                .text = "test data"});
    return s_Packet;
}

uint8_t* get_info(const char* name, const char* nameSpace)
{
    static std::uint8_t s_Packet[InfoSize];
    BeginBlobRequest(s_Packet, InfoSize, blob::GetInfo, name, nameSpace);
    return s_Packet;
}

uint8_t* delete_blob(const char* name, const char* nameSpace)
{
    static std::uint8_t s_Packet[ConditionalSize];
    BeginBlobRequest(s_Packet, UnconditionalSize, blob::Delete, name, nameSpace);
    return s_Packet;
}

uint8_t* finalize_blob(const char* name, const char* nameSpace)
{
    static std::uint8_t s_Packet[ConditionalSize];
    BeginBlobRequest(s_Packet, UnconditionalSize, blob::Finalize, name, nameSpace);
    return s_Packet;
}

uint8_t* list_blob(const char* nameSpace)
{
    static std::uint8_t s_Packet[ListSize];
    blob::WriteListRequest(BeginRequest(s_Packet, ListSize, blob::ListCommandCode), nameSpace, '\t', 0);
    return s_Packet;
}

// The size fields of the next three count bytes behind the fixed part, so their buffers hold a whole packet.

uint8_t* read_fragment(uint32_t offset, uint32_t count, const char* name, const char* nameSpace)
{
    static std::uint8_t s_Packet[PELL::MaxPacketSize];
    const wire::Writer request = BeginBlobRequest(s_Packet, ReadSize + count, blob::Read, name, nameSpace);
    request.Set(blob::ReadRequest::Offset, offset);
    request.Set(blob::ReadRequest::Length, count);
    return s_Packet;
}

uint8_t* write_fragment(uint32_t offset, uint32_t count, const char* name, const char* nameSpace)
{
    static std::uint8_t s_Packet[PELL::MaxPacketSize];
    const std::size_t size = blob::WriteRequest::Data.offset + count;
    const wire::Writer request = BeginBlobRequest(s_Packet, size, blob::Write, name, nameSpace);
    request.Set(blob::WriteRequest::Offset, offset);
    request.Set(blob::WriteRequest::Length, count);
    return s_Packet;
}

uint8_t* rest_immediate(uint32_t length, const char* name, const char* nameSpace)
{
    static std::uint8_t s_Packet[PELL::MaxPacketSize];
    const wire::Writer request = BeginRestRequest(s_Packet, blob::RestRequest::Text.offset + length, false, length);
    blob::WriteId(request.At(blob::RestRequest::ResponseId), nameSpace, name);
    return s_Packet;
}

uint8_t* rest_immediate_blobdesc(const char* requestName, const char* responseName, const char* nameSpace)
{
    static std::uint8_t s_Packet[RestBlobSize];
    const wire::Writer request = BeginRestRequest(s_Packet, RestBlobSize, true, 0);
    blob::WriteId(request.At(blob::RestRequest::ResponseId), nameSpace, responseName);
    blob::WriteId(request.At(blob::RestRequest::RequestId), nameSpace, requestName);
    return s_Packet;
}

uint8_t* get_security_state()
{
    static std::uint8_t s_Packet[PELL::HeaderSize];
    BeginRequest(s_Packet, PELL::HeaderSize, StatusCommandCode);
    return s_Packet;
}
