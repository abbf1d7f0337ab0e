// The packets of the blob store, which the command classes and the scripting tool's builders both fill.
#pragma once

#include "foundation/Wire.h"

#include <redozuzo/commands/Blob.hpp>

namespace blob {

inline constexpr std::uint16_t CommandCode = 0x011C;
inline constexpr std::uint16_t ListCommandCode = 0x0108;

enum SubCommand : std::uint32_t { Create = 1, Write, GetInfo, Read, Delete, Finalize, Rest };

namespace Id {
constexpr wire::Text<16> NameSpace{0};
constexpr wire::Text<32> Name{16};
} // namespace Id

namespace Header {
constexpr wire::U32 Kind{0};
constexpr wire::Text<64> ContentType{4};
constexpr wire::Text<32> ContentEncoding{68};
constexpr wire::Text<64> ETag{100};
constexpr wire::Text<64> Creator{164};
constexpr wire::Text<140> Text{228};
} // namespace Header

namespace Request {
constexpr wire::U32 SubCommand{8};
constexpr wire::Tail Id{12};
constexpr wire::Text<64> IfMatch{60}; // write, delete and finalize
} // namespace Request

namespace CreateRequest {
constexpr wire::Tail Header{60};
constexpr wire::Text<64> IfNoneMatch{428};
} // namespace CreateRequest

namespace WriteRequest {
constexpr wire::U32 Offset{124};
constexpr wire::U32 Length{128};
constexpr wire::Text<64> NewETag{132};
constexpr wire::Tail Data{196};
} // namespace WriteRequest

namespace ReadRequest {
constexpr wire::U32 Offset{60};
constexpr wire::U32 Length{64};
constexpr wire::Text<64> IfMatch{68};
} // namespace ReadRequest

namespace RestRequest {
constexpr wire::U32 InBlob{12};
constexpr wire::Tail ResponseId{16};
constexpr wire::U32 Length{64};
constexpr wire::Tail Text{68};
constexpr wire::Tail RequestId{68};
} // namespace RestRequest

namespace ListRequest {
constexpr wire::U8 Operation{8};
constexpr wire::U16 Selector{10};
constexpr wire::Text<12> NameSpace{16};
constexpr wire::U32 Separator{28};
constexpr wire::U32 StartIndex{32};
} // namespace ListRequest

namespace InfoReply {
constexpr wire::U32 Size{12};
constexpr wire::Bytes<368> Header{16};
} // namespace InfoReply

namespace ReadReply {
constexpr wire::U32 Count{12};
constexpr wire::Tail Data{16};
} // namespace ReadReply

namespace RestReply {
constexpr wire::U32 InBlob{12};
constexpr wire::U32 Length{16};
constexpr wire::Tail Text{20};
} // namespace RestReply

namespace ListReply {
constexpr wire::U32 Count{40};
constexpr wire::Tail Names{44};
} // namespace ListReply

inline bool IsNamed(const char* nameSpace, const char* name)
{
    return !text::IsNullOrEmpty(nameSpace) && !text::IsNullOrEmpty(name);
}

void WriteId(wire::Writer id, const char* nameSpace, const char* name);

/// Writes the sub-command and the blob's identifier into a request, and gives the request back.
wire::Writer Address(wire::Writer request, SubCommand subCommand, const char* nameSpace, const char* name);

void WriteHeader(wire::Writer out, const OXBY::CMD::BLOB::HEADER& header);
OXBY::CMD::BLOB::HEADER ReadHeader(wire::View in);

void WriteListRequest(wire::Writer request, const char* nameSpace, std::uint8_t separator, std::uint32_t startIndex);

} // namespace blob
