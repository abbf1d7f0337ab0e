// The array type that carries bytes and lists across the library's interfaces.
#pragma once

#include <redozuzo/foundation/vqstl/memblock.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace vqstl {

/// An array over a memblock. It grows by reallocation, so T must survive being moved byte for byte, as numbers,
/// pointers, better_string and pairs of them do (std::string does not). Threads and failures: as for memblock.
template <class T>
class vector {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    vector() noexcept = default;
    vector(const vector& other) : vector(other.begin(), other.end()) {}
    vector(vector&& other) noexcept = default;
    ~vector() { clear(); }

    vector(const T* first, const T* last) : vector()
    {
        const auto count = static_cast<size_type>(last - first);
        reserve(count, true);
        std::uninitialized_copy(first, last, begin());
        m_block.resize(count * element_size);
    }

    vector& operator=(vector other) noexcept
    {
        swap(other);
        return *this;
    }

    size_type size() const noexcept { return m_block.size() / element_size; }
    size_type capacity() const noexcept { return m_block.capacity() / element_size; }
    bool empty() const noexcept { return m_block.empty(); }

    T* data() noexcept { return reinterpret_cast<T*>(m_block.data()); }
    const T* data() const noexcept { return reinterpret_cast<const T*>(m_block.data()); }
    iterator begin() noexcept { return data(); }
    const_iterator begin() const noexcept { return data(); }
    iterator end() noexcept { return data() + size(); }
    const_iterator end() const noexcept { return data() + size(); }
    T& operator[](size_type index) noexcept { return data()[index]; }
    const T& operator[](size_type index) const noexcept { return data()[index]; }

    void swap(vector& other) noexcept { m_block.swap(other.m_block); }

    /// Replaces the contents with a copy of a range, which may lie in this vector.
    void assign(const T* first, const T* last) { vector(first, last).swap(*this); }

    void reserve(size_type count, bool exact = false)
    {
        if (count > SIZE_MAX / element_size)
            throw std::bad_alloc();
        m_block.reserve(count * element_size, exact);
    }

    /// New elements are value-initialised, so bytes are zero. Shrinking keeps the allocation.
    void resize(size_type count, bool exact = true)
    {
        reserve(count, exact);
        if (count > size())
            std::uninitialized_value_construct(end(), begin() + count);
        else
            std::destroy(begin() + count, end());
        m_block.resize(count * element_size);
    }

    /// Takes its argument by value, so one of the vector's own elements may be given.
    T& emplace_back(T value)
    {
        reserve(size() + 1);
        T* const added = std::construct_at(end(), std::move(value));
        m_block.resize(m_block.size() + element_size);
        return *added;
    }

    /// Keeps the allocation.
    void clear() noexcept
    {
        std::destroy(begin(), end());
        m_block.clear();
    }

private:
    static constexpr size_type element_size = sizeof(T); // NOLINT(bugprone-sizeof-expression): T may be a pointer

    memblock m_block;
};

} // namespace vqstl
