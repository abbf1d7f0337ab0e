// Blocks of bytes, owned or linked. An object is used by one thread at a time. Whatever allocates throws
// std::bad_alloc when memory runs out or the size needs more than 32 bits, and then leaves the block as it was.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <cstddef>
#include <cstdint>

namespace vqstl {

/// A read-only view of someone else's memory.
class REDOZUZO_API cmemlink {
public:
    cmemlink() noexcept = default;
    cmemlink(const void* data, std::size_t size) { link(data, size); }

    /// Null data with a size other than 0 throws std::bad_alloc: it is what a failed allocation looks like.
    void link(const void* data, std::size_t size);

    const std::uint8_t* data() const noexcept { return m_data; }
    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }

protected:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

/// A writable view of someone else's memory.
class REDOZUZO_API memlink : public cmemlink {
public:
    memlink() noexcept = default;
    memlink(void* data, std::size_t size) : cmemlink(data, size) {}

    void link(void* data, std::size_t size) { cmemlink::link(data, size); }

    using cmemlink::data;
    std::uint8_t* data() noexcept { return const_cast<std::uint8_t*>(m_data); }
};

/// A block that owns its memory or, while its capacity is 0, links to memory that it copies when first resized.
class REDOZUZO_API memblock : public memlink {
public:
    memblock() noexcept = default;

    /// An owned block whose bytes are not initialised.
    explicit memblock(std::size_t size) { resize(size); }

    /// Owned copies.
    memblock(const void* data, std::size_t size) { assign(data, size); }
    explicit memblock(const cmemlink& other) : memblock(other.data(), other.size()) {}
    memblock(const memblock& other) : memblock(other.data(), other.size()) {}
    memblock& operator=(const memblock& other);

    /// Moves leave the source empty.
    memblock(memblock&& other) noexcept { swap(other); }
    memblock& operator=(memblock&& other) noexcept;

    ~memblock() { deallocate(); }

    std::size_t capacity() const noexcept { return m_capacity; }
    void swap(memblock& other) noexcept;

    /// Replaces the contents; the source may lie in this block.
    void assign(const void* data, std::size_t size);

    /// Makes room for `size` bytes: in steps of 16 up to 64, and beyond that exactly or in powers of two.
    void reserve(std::size_t size, bool exact = false);

    /// Never shrinks the allocation, and does not initialise new bytes.
    void resize(std::size_t size, bool exact = true);

    /// Keeps the allocation.
    void clear() noexcept { m_size = 0; }

    /// Frees what the block owns and links it to memory that must outlive the link.
    void link(void* data, std::size_t size);

    /// Takes over a block from umalloc. The previous contents are forgotten, not freed.
    void manage(void* data, std::size_t size);

    /// Turns a link into an owned copy.
    void copy_link();

    /// Forgets the memory without freeing it.
    void unlink() noexcept;

    /// Frees the memory if it is owned, and leaves the block empty.
    void deallocate() noexcept;

    void shrink_to_fit();

    /// Opens `count` bytes at a position in the block for the caller to fill; gives where that position now lies.
    std::uint8_t* insert(const std::uint8_t* position, std::size_t count);

    /// Removes up to `count` bytes at a position in the block; gives where that position now lies.
    std::uint8_t* erase(const std::uint8_t* position, std::size_t count);

private:
    std::size_t m_capacity = 0;
};

} // namespace vqstl
