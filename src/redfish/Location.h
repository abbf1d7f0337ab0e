#pragma once

#include <optional>
#include <string_view>

namespace http {

/// An absolute "Location" without its scheme and host; nothing for one that is relative or has no path.
constexpr std::optional<std::string_view> PathOfAbsoluteLocation(std::string_view location)
{
    constexpr std::string_view AuthorityMark = "//";
    const std::size_t mark = location.find(AuthorityMark);
    if (mark == std::string_view::npos)
        return std::nullopt;
    const std::size_t path = location.find('/', mark + AuthorityMark.size());
    return path != std::string_view::npos ? std::optional(location.substr(path)) : std::nullopt;
}

} // namespace http
