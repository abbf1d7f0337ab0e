#include "commands/BlobLayout.h"

namespace blob {
namespace {

constexpr std::uint8_t ListOperation = 7;
constexpr std::uint16_t ListSelector = 25;

/// A caller's array need not hold a terminator.
template <std::size_t N>
void WriteText(wire::Writer out, wire::Text<N> field, const char (&value)[N])
{
    out.Set(field, text::UpToZero({value, N}));
}

template <std::size_t N>
void ReadText(wire::View in, wire::Text<N> field, char (&value)[N])
{
    wire::Writer(wire::AsWritableBytes(value, N)).Set(wire::Text<N>{0}, in[field]);
}

} // namespace

void WriteId(wire::Writer id, const char* nameSpace, const char* name)
{
    id.Set(Id::NameSpace, nameSpace);
    id.Set(Id::Name, name);
}

wire::Writer Address(wire::Writer request, SubCommand subCommand, const char* nameSpace, const char* name)
{
    request.Set(Request::SubCommand, subCommand);
    WriteId(request.At(Request::Id), nameSpace, name);
    return request;
}

void WriteHeader(wire::Writer out, const OXBY::CMD::BLOB::HEADER& header)
{
    out.Set(Header::Kind, header.kind);
    WriteText(out, Header::ContentType, header.contentType);
    WriteText(out, Header::ContentEncoding, header.contentEncoding);
    WriteText(out, Header::ETag, header.eTag);
    WriteText(out, Header::Creator, header.creator);
    WriteText(out, Header::Text, header.text);
}

OXBY::CMD::BLOB::HEADER ReadHeader(wire::View in)
{
    OXBY::CMD::BLOB::HEADER header;
    header.kind = in[Header::Kind];
    ReadText(in, Header::ContentType, header.contentType);
    ReadText(in, Header::ContentEncoding, header.contentEncoding);
    ReadText(in, Header::ETag, header.eTag);
    ReadText(in, Header::Creator, header.creator);
    ReadText(in, Header::Text, header.text);
    return header;
}

void WriteListRequest(wire::Writer request, const char* nameSpace, std::uint8_t separator, std::uint32_t startIndex)
{
    request.Set(ListRequest::Operation, ListOperation);
    request.Set(ListRequest::Selector, ListSelector);
    request.Set(ListRequest::NameSpace, nameSpace);
    request.Set(ListRequest::Separator, separator);
    request.Set(ListRequest::StartIndex, startIndex);
}

} // namespace blob
