#include <redozuzo/foundation/vqstl/algorithm.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace vqstl {

namespace {
constexpr std::size_t WordBits = 32;
}

std::uint32_t NextPow2(std::uint32_t value) noexcept
{
    const auto width = static_cast<std::size_t>(std::bit_width(value));
    return width < WordBits ? std::uint32_t{1} << width : UINT32_MAX;
}

void rotate_fast(void* first, void* middle, void* last) noexcept
{
    auto* const begin = static_cast<std::uint8_t*>(first);
    auto* const pivot = static_cast<std::uint8_t*>(middle);
    auto* const end = static_cast<std::uint8_t*>(last);
    const auto head = static_cast<std::size_t>(pivot - begin);
    const auto tail = static_cast<std::size_t>(end - pivot);
    if (head == 0 || tail == 0)
        return;

    // The shorter side waits on the stack while the longer one moves; two long sides are swapped in place.
    std::array<std::uint8_t, 256> parked;
    if (std::min(head, tail) > parked.size()) {
        std::rotate(begin, pivot, end);
    } else if (head <= tail) {
        std::memcpy(parked.data(), begin, head);
        std::memmove(begin, pivot, tail);
        std::memcpy(begin + tail, parked.data(), head);
    } else {
        std::memcpy(parked.data(), pivot, tail);
        std::memmove(begin + tail, begin, head);
        std::memcpy(begin, parked.data(), tail);
    }
}

void convert_to_bitstring(const std::uint32_t* words, std::size_t count, CStrA& text) noexcept
{
    char* const characters = text.writable();
    for (std::size_t bit = 0; bit < text.size() && bit / WordBits < count; ++bit)
        characters[text.size() - 1 - bit] = ((words[bit / WordBits] >> (bit % WordBits)) & 1) != 0 ? '1' : '0';
}

void convert_from_bitstring(const CStrA& text, std::uint32_t* words, std::size_t count) noexcept
{
    std::fill_n(words, count, 0);
    for (std::size_t bit = 0; bit < text.size() && bit / WordBits < count; ++bit) {
        if (text[text.size() - 1 - bit] != '0')
            words[bit / WordBits] |= std::uint32_t{1} << (bit % WordBits);
    }
}

} // namespace vqstl
