// The HTTP statuses that mean something to the library.
#pragma once

#include <cstdint>

namespace http {

inline constexpr std::int32_t Ok = 200;
inline constexpr std::int32_t PartialContent = 206;
inline constexpr std::int32_t NotModified = 304;
inline constexpr std::int32_t PermanentRedirect = 308;
inline constexpr std::int32_t Unauthorized = 401;
inline constexpr std::int32_t Forbidden = 403;

constexpr bool IsSuccess(std::int32_t status)
{
    return status >= Ok && status <= 299;
}

/// The 2xx statuses beyond these, such as Multi-Status, do not say that the request was carried out.
constexpr bool IsPlainSuccess(std::int32_t status)
{
    return status >= Ok && status <= PartialContent;
}

} // namespace http
