#include <redozuzo/commands/Blob.hpp>

#include "commands/BlobLayout.h"
#include "foundation/Trace.h"

namespace OXBY::CMD {
namespace {

static_assert(sizeof(BLOB::ID) == wire::End(blob::Id::Name));
static_assert(sizeof(BLOB::HEADER) == wire::End(blob::Header::Text));

constexpr int BlobTimeoutMs = 300000;
constexpr int RestTimeoutMs = 60000;

/// How many replies in a row may bring no data before a whole read gives up.
constexpr int MaxEmptyPieces = 3;

constexpr char NameSeparator = '/';
constexpr std::uint32_t MorePagesFollow = 1;

/// In the place of a new ETag, these bytes tell the store to keep the old one.
constexpr auto KeepETag = [] {
    std::array<char, blob::WriteRequest::NewETag.size> bytes{};
    std::fill(bytes.begin(), bytes.end() - 1, '\xFF');
    return bytes;
}();

void WriteId(wire::Writer out, const BLOB::ID& id)
{
    out.Set(wire::Tail{0}, wire::AsBytes(&id, sizeof id));
}

wire::Writer AddressRest(wire::Writer request, const BLOB::ID& responseBlob)
{
    request.Set(blob::Request::SubCommand, blob::Rest);
    WriteId(request.At(blob::RestRequest::ResponseId), responseBlob);
    return request;
}

void AppendNames(std::string_view page, vqstl::vector<vqstl::CStrA>& names)
{
    while (!page.empty()) {
        const std::size_t end = std::min(page.find(NameSeparator), page.size());
        names.emplace_back(vqstl::CStrA(page.substr(0, end)));
        page.remove_prefix(std::min(end + 1, page.size()));
    }
}

} // namespace

void BLOB::ID::Init(const char* blobNamespace, const char* blobName) noexcept
{
    blob::WriteId(wire::Writer(wire::AsWritableBytes(this, sizeof *this)), blobNamespace, blobName);
}

BLOB::BLOB(PELL::Channel* channel) noexcept
    : PacketCommand(
          channel,
          {.code = blob::CommandCode, .timeoutMs = BlobTimeoutMs, .checkResponse = true, .retryAfterReset = true})
{
}

BLOB::~BLOB()
{
    // Redfish logins and session tokens pass through these packets.
    WipePackets();
}

bool BLOB::Create(const char* nameSpace, const char* name, const HEADER* header, const char* ifNoneMatch)
{
    const trace::Scope scope("BLOB::Create");
    if (!blob::IsNamed(nameSpace, name))
        return Fail(PELLERR_InvalidParameter);
    const wire::Writer request = blob::Address(wire::Writer(NewRequest()), blob::Create, nameSpace, name);
    blob::WriteHeader(request.At(blob::CreateRequest::Header), header != nullptr ? *header : HEADER());
    request.Set(blob::CreateRequest::IfNoneMatch, ifNoneMatch);
    return ExecuteCommand();
}

bool BLOB::Delete(const char* nameSpace, const char* name, const char* ifMatch)
{
    const trace::Scope scope("BLOB::Delete");
    if (!blob::IsNamed(nameSpace, name))
        return Fail(PELLERR_InvalidParameter);
    blob::Address(wire::Writer(NewRequest()), blob::Delete, nameSpace, name).Set(blob::Request::IfMatch, ifMatch);
    return ExecuteCommand();
}

bool BLOB::Finalize(const char* nameSpace, const char* name, const char* ifMatch)
{
    const trace::Scope scope("BLOB::Finalize");
    if (!blob::IsNamed(nameSpace, name))
        return Fail(PELLERR_InvalidParameter);
    blob::Address(wire::Writer(NewRequest()), blob::Finalize, nameSpace, name).Set(blob::Request::IfMatch, ifMatch);
    return ExecuteCommand();
}

bool BLOB::GetInfo(const char* nameSpace, const char* name, HEADER* header, unsigned long* size)
{
    const trace::Scope scope("BLOB::GetInfo");
    if (!blob::IsNamed(nameSpace, name) || (header == nullptr && size == nullptr))
        return Fail(PELLERR_InvalidParameter);
    blob::Address(wire::Writer(NewRequest()), blob::GetInfo, nameSpace, name);
    if (!ExecuteCommand())
        return false;

    const wire::View reply(Response());
    const auto headerBytes = reply.Take(blob::InfoReply::Header);
    if (!reply.Holds(blob::InfoReply::Size) || (header != nullptr && !headerBytes))
        return Fail(PELLERR_ProtocolError);
    if (header != nullptr)
        *header = blob::ReadHeader(wire::View(*headerBytes));
    if (size != nullptr)
        *size = reply[blob::InfoReply::Size];
    return true;
}

bool BLOB::Read(const char* nameSpace, const char* name, unsigned long offset, void* buffer, unsigned long length,
                unsigned long* got, const char* ifMatch)
{
    const trace::Scope scope("BLOB::Read");
    if (!blob::IsNamed(nameSpace, name) || buffer == nullptr || got == nullptr || offset > UINT32_MAX)
        return Fail(PELLERR_InvalidParameter);
    const auto wanted = static_cast<std::uint32_t>(std::min(length, MaxPiece));
    const wire::Writer request = blob::Address(wire::Writer(NewRequest()), blob::Read, nameSpace, name);
    request.Set(blob::ReadRequest::Offset, static_cast<std::uint32_t>(offset));
    request.Set(blob::ReadRequest::Length, wanted);
    request.Set(blob::ReadRequest::IfMatch, ifMatch);
    if (!ExecuteCommand())
        return false;

    const wire::View reply(Response());
    const auto piece = reply.Take(blob::ReadReply::Data, reply[blob::ReadReply::Count]);
    if (!reply.Holds(blob::ReadReply::Count) || !piece || piece->size() > wanted)
        return Fail(PELLERR_ProtocolError);
    std::copy(piece->begin(), piece->end(), static_cast<std::uint8_t*>(buffer));
    *got = piece->size();
    return true;
}

bool BLOB::Read(const char* nameSpace, const char* name, vqstl::vector<unsigned char>& data, HEADER* header,
                const char* ifMatch)
{
    const trace::Scope scope("BLOB::Read");
    unsigned long size = 0;
    if (!GetInfo(nameSpace, name, header, &size))
        return false;
    if (size > MaxWholeRead)
        return Fail(PELLERR_InvalidParameter);

    data.clear();
    data.resize(size);
    int emptyPieces = 0;
    for (unsigned long offset = 0, got = 0; offset < size; offset += got) {
        if (!Read(nameSpace, name, offset, data.data() + offset, size - offset, &got, ifMatch))
            return false;
        emptyPieces = got == 0 ? emptyPieces + 1 : 0;
        if (emptyPieces == MaxEmptyPieces)
            return Fail(PELLERR_ProtocolError);
    }
    return true;
}

bool BLOB::Write(const char* nameSpace, const char* name, unsigned long offset, const void* data, unsigned long length,
                 const char* ifMatch, const char* newETag)
{
    const trace::Scope scope("BLOB::Write");
    if (!blob::IsNamed(nameSpace, name) || data == nullptr || length > MaxPiece || offset > UINT32_MAX)
        return Fail(PELLERR_InvalidParameter);
    const wire::Writer request = blob::Address(wire::Writer(NewRequest()), blob::Write, nameSpace, name);
    request.Set(blob::Request::IfMatch, ifMatch);
    request.Set(blob::WriteRequest::Offset, static_cast<std::uint32_t>(offset));
    request.Set(blob::WriteRequest::Length, static_cast<std::uint32_t>(length));
    request.Set(blob::WriteRequest::NewETag, text::IsNullOrEmpty(newETag) ? KeepETag.data() : newETag);
    request.Set(blob::WriteRequest::Data, wire::AsBytes(data, length));
    return ExecuteCommand();
}

bool BLOB::Write(const char* nameSpace, const char* name, const void* data, unsigned long length, const char* ifMatch,
                 const char* newETag)
{
    const trace::Scope scope("BLOB::Write");
    if (!blob::IsNamed(nameSpace, name) || data == nullptr)
        return Fail(PELLERR_InvalidParameter);
    for (unsigned long offset = 0; offset < length; offset += MaxPiece) {
        const void* const piece = static_cast<const std::uint8_t*>(data) + offset;
        if (!Write(nameSpace, name, offset, piece, std::min(length - offset, MaxPiece), ifMatch, newETag))
            return false;
    }
    return true;
}

bool BLOB::Rest(std::span<const std::uint8_t> request, const ID& responseBlob)
{
    if (request.empty() || request.size() > MaxPiece)
        return Fail(PELLERR_InvalidParameter);
    const wire::Writer packet = AddressRest(wire::Writer(NewRequest()), responseBlob);
    packet.Set(blob::RestRequest::Length, static_cast<std::uint32_t>(request.size()));
    packet.Set(blob::RestRequest::Text, request);
    return ExecuteRest();
}

bool BLOB::Rest(const ID& requestBlob, const ID& responseBlob)
{
    const wire::Writer packet = AddressRest(wire::Writer(NewRequest()), responseBlob);
    packet.Set(blob::RestRequest::InBlob, 1);
    WriteId(packet.At(blob::RestRequest::RequestId), requestBlob);
    return ExecuteRest();
}

bool BLOB::ExecuteRest()
{
    if (!ExecuteCommand(RestTimeoutMs))
        return false;
    const wire::View reply(Response());
    const bool inBlob = reply.Holds(blob::RestReply::InBlob) && reply[blob::RestReply::InBlob] != 0;
    return inBlob || InlineRestResponse() || Fail(PELLERR_ProtocolError);
}

std::optional<std::span<const std::uint8_t>> BLOB::InlineRestResponse() const noexcept
{
    const wire::View reply(Response());
    if (!reply.Holds(blob::RestReply::Length) || reply[blob::RestReply::InBlob] != 0)
        return std::nullopt;
    return reply.Take(blob::RestReply::Text, reply[blob::RestReply::Length]);
}

LegacyBLOB::LegacyBLOB(PELL::Channel* channel) noexcept
    : PacketCommand(
          channel,
          {.code = blob::ListCommandCode, .timeoutMs = BlobTimeoutMs, .checkResponse = true, .retryAfterReset = true})
{
}

bool LegacyBLOB::ListPage(const char* nameSpace, std::uint32_t& index, vqstl::vector<vqstl::CStrA>& names, bool& more)
{
    blob::WriteListRequest(wire::Writer(NewRequest()), nameSpace, NameSeparator, index);
    const bool last = ExecuteCommand();
    more = CommandError() == MorePagesFollow;
    if (!last && !more)
        return false;

    // A page that promises more must move the index on, or the listing would never end.
    const wire::View reply(Response());
    const std::uint32_t next = index + reply[blob::ListReply::Count];
    if (!reply.Holds(blob::ListReply::Count) || (more && next <= index))
        return Fail(PELLERR_ProtocolError);
    AppendNames(text::UpToZero(wire::AsText(reply[blob::ListReply::Names])), names);
    index = next;
    return true;
}

} // namespace OXBY::CMD
