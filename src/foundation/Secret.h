// Passwords, keys and tokens are wiped by whoever frees them.
#pragma once

#include <redozuzo/foundation/Util.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace secret {

/// Zeroes the elements of an array, a span or another contiguous container.
template <class Container>
void Wipe(Container& container) noexcept
{
    SecureZeroMemory(std::data(container), std::size(container) * sizeof(*std::data(container)));
}

/// Zeroes all of an owned buffer and empties the string. A linked text is someone else's, and is only let go of.
inline void Wipe(vqstl::CStrA& text) noexcept
{
    if (text.capacity() != 0)
        SecureZeroMemory(text.writable(), text.capacity());
    text.clear();
}

/// Wipes a container, which must outlive it, when the scope is left by whichever path.
template <class Container>
class [[nodiscard]] WipeAtExit {
public:
    explicit WipeAtExit(Container& container) noexcept : m_container(container) {}
    ~WipeAtExit() { Wipe(m_container); }

    WipeAtExit(const WipeAtExit&) = delete;
    WipeAtExit& operator=(const WipeAtExit&) = delete;

private:
    Container& m_container;
};

/// Wipes every block it releases, so a container that grows leaves no copy behind.
template <class T>
struct Allocator {
    using value_type = T;

    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>& /*other*/) noexcept
    {
    }

    T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }

    void deallocate(T* block, std::size_t count) noexcept
    {
        SecureZeroMemory(block, count * sizeof(T));
        std::allocator<T>().deallocate(block, count);
    }

    bool operator==(const Allocator&) const = default;
};

using Bytes = std::vector<std::uint8_t, Allocator<std::uint8_t>>;

inline Bytes Copy(std::span<const std::uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

/// Characters without a terminator. Not a std::string, which keeps short texts where no allocator sees them.
using Chars = std::vector<char, Allocator<char>>;

} // namespace secret
