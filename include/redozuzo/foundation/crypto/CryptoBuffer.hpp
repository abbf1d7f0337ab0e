#pragma once

#include <array>
#include <cstddef>
#include <cstring>

namespace vqsrv {

/// An array for a secret. It starts zeroed, and all its bytes become 0xFF when it goes out of scope.
template <std::size_t N, class T = unsigned char>
class CryptoBuffer : public std::array<T, N> {
public:
    CryptoBuffer() : std::array<T, N>{} {}
    CryptoBuffer(const CryptoBuffer&) = delete;
    CryptoBuffer& operator=(const CryptoBuffer&) = delete;

    ~CryptoBuffer()
    {
        std::memset(this->data(), 0xFF, N * sizeof(T));
        // Without a reader, the optimiser would drop a write to an object that is about to die.
        __asm__ __volatile__("" : : "r"(this->data()) : "memory");
    }
};

} // namespace vqsrv
