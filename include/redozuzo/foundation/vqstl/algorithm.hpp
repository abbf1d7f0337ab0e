// Free functions and the pair of the vqstl library. None keeps state.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstddef>
#include <cstdint>

namespace vqstl {

template <class First, class Second>
struct pair {
    First first;
    Second second;
};

/// The smallest power of two greater than `value`; 0xFFFFFFFF when that needs more than 32 bits.
REDOZUZO_API std::uint32_t NextPow2(std::uint32_t value) noexcept;

/// Rotates the bytes of [first, last) so that the byte at `middle` comes first.
REDOZUZO_API void rotate_fast(void* first, void* middle, void* last) noexcept;

/// Writes the words' bits as '0' and '1' over the text's existing characters, from the last one backwards, bit 0 of
/// the first word first. Characters for which no bit remains stay as they are.
REDOZUZO_API void convert_to_bitstring(const std::uint32_t* words, std::size_t count, CStrA& text) noexcept;

/// The reverse: any character but '0' sets its bit, and bits for which no character remains are cleared.
REDOZUZO_API void convert_from_bitstring(const CStrA& text, std::uint32_t* words, std::size_t count) noexcept;

} // namespace vqstl
