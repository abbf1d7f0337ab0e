// The header of a signed firmware package.
#pragma once

#include "foundation/Wire.h"

namespace PackageHeader {

inline constexpr std::string_view MagicText{"VQIMAGE\0", 8};

inline constexpr wire::U8 MajorVersion{8};
inline constexpr wire::U8 MinorVersion{9};
inline constexpr wire::Bytes<16> DeviceType{12};
inline constexpr wire::U32 Flags{28};
inline constexpr wire::Text<32> Version{64};
inline constexpr wire::Text<64> Name{96};

inline constexpr std::size_t Size = wire::End(Name);

} // namespace PackageHeader
