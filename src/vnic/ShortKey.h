#pragma once

#include <redozuzo/vnic/Constants.hpp>

#include <algorithm>
#include <string_view>

namespace Zarn::VNIC {

/// The last four characters of a host application's id, or all of a shorter one.
constexpr std::string_view ShortKeyOf(std::string_view hostAppId)
{
    return hostAppId.substr(hostAppId.size() - std::min<std::size_t>(hostAppId.size(), ShortKeyLength));
}

} // namespace Zarn::VNIC
