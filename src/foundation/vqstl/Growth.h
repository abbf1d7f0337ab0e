// What the growth rules of strings and blocks have in common.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vqstl::growth {

/// The rules compute in 32 bits; a larger size is refused with std::bad_alloc.
inline constexpr std::size_t MaxBytes = UINT32_MAX;

/// Allocations below this many bytes come in steps.
inline constexpr std::size_t SteppedBelow = 64;

/// The first of 16, 32, 48 and 64 that is greater than `bytes`.
constexpr std::size_t StepAbove(std::size_t bytes)
{
    return (bytes / 16 + 1) * 16;
}

/// Whether `pointer` lies in [begin, end), and so would dangle if that memory moved.
inline bool PointsInto(const void* pointer, const void* begin, const void* end)
{
    return !std::less<>()(pointer, begin) && std::less<>()(pointer, end);
}

} // namespace vqstl::growth
