// The header that precedes each data file in a health-log package.
#pragma once

#include "foundation/Wire.h"

namespace healthlog {

namespace pkgHeader {
constexpr wire::Bytes<4> Signature{0};
constexpr wire::U16 Version{4};
constexpr wire::U16 Source{6};
constexpr wire::U32 FileSize{8};
constexpr wire::U32 Options{16};
constexpr wire::Bytes<32> Name{20}; ///< has no terminator when it is full
constexpr wire::Tail MinDate{52};
constexpr wire::Tail MaxDate{56};
constexpr wire::U32 FileNumber{60};
constexpr wire::U32 Checksum{112};
} // namespace pkgHeader

using Header = std::array<std::uint8_t, wire::End(pkgHeader::Checksum)>;

inline constexpr std::string_view OldSignature = "_GKP";
inline constexpr std::string_view NewSignature = "ABJR"; ///< from firmware 2.0 on
inline constexpr std::uint16_t FormatVersion = 0x0200;
inline constexpr std::uint16_t SourceId = 10;

namespace Option {
constexpr std::uint32_t Compressed = 0x00000001;
constexpr std::uint32_t Package = 0x00000002;
constexpr std::uint32_t Configured = 0x00000020;
constexpr std::uint32_t Listed = 0x00000040;
constexpr std::uint32_t ZarnBootSupport = 0x01000000;
constexpr std::uint32_t SystemBootSupport = 0x02000000;
constexpr std::uint32_t Valid = 0x80000000;
} // namespace Option

} // namespace healthlog
