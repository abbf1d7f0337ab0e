#include <redozuzo/foundation/vqstl/memblock.hpp>

#include "foundation/vqstl/Growth.h"

#include <redozuzo/foundation/HeapUtil.h>
#include <redozuzo/foundation/vqstl/algorithm.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace vqstl {
namespace {

std::size_t AllocationFor(std::size_t size, bool exact)
{
    if (size > growth::MaxBytes)
        throw std::bad_alloc();
    const std::size_t wanted = exact ? size : NextPow2(static_cast<std::uint32_t>(size));
    return wanted < growth::SteppedBelow ? growth::StepAbove(wanted) : wanted;
}

} // namespace

void cmemlink::link(const void* data, std::size_t size)
{
    if (data == nullptr && size != 0)
        throw std::bad_alloc();
    m_data = static_cast<const std::uint8_t*>(data);
    m_size = size;
}

memblock& memblock::operator=(const memblock& other)
{
    if (this != &other)
        assign(other.data(), other.size());
    return *this;
}

memblock& memblock::operator=(memblock&& other) noexcept
{
    memblock(std::move(other)).swap(*this);
    return *this;
}

void memblock::swap(memblock& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
}

void memblock::assign(const void* data, std::size_t size)
{
    // A source inside an owned buffer fits the capacity, so the buffer stays where it is.
    resize(size);
    if (size != 0)
        std::memmove(this->data(), data, size);
}

void memblock::reserve(std::size_t size, bool exact)
{
    if (size <= m_capacity)
        return;
    const std::size_t allocation = AllocationFor(size, exact);
    const bool linked = m_capacity == 0;
    auto* const buffer = static_cast<std::uint8_t*>(urealloc(linked ? nullptr : data(), allocation));
    if (linked) {
        m_size = std::min(m_size, allocation);
        std::copy_n(m_data, m_size, buffer);
    }
    m_data = buffer;
    m_capacity = allocation;
}

void memblock::resize(std::size_t size, bool exact)
{
    reserve(size, exact);
    m_size = size;
}

void memblock::link(void* data, std::size_t size)
{
    memblock linked;
    linked.memlink::link(data, size);
    swap(linked);
}

void memblock::manage(void* data, std::size_t size)
{
    memlink::link(data, size);
    m_capacity = size;
}

void memblock::copy_link()
{
    reserve(m_size, true);
}

void memblock::unlink() noexcept
{
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

void memblock::deallocate() noexcept
{
    if (m_capacity != 0)
        ufree(data());
    unlink();
}

void memblock::shrink_to_fit()
{
    if (m_capacity == 0)
        return;
    if (m_size == 0)
        deallocate();
    else
        manage(urealloc(data(), m_size), m_size);
}

std::uint8_t* memblock::insert(const std::uint8_t* position, std::size_t count)
{
    if (count > growth::MaxBytes)
        throw std::bad_alloc();
    const auto offset = position - m_data;
    const std::size_t oldSize = m_size;
    resize(oldSize + count, false);
    std::copy_backward(data() + offset, data() + oldSize, data() + m_size);
    return data() + offset;
}

std::uint8_t* memblock::erase(const std::uint8_t* position, std::size_t count)
{
    const auto offset = static_cast<std::size_t>(position - m_data);
    count = std::min(count, m_size - offset);
    copy_link();
    if (count != 0)
        std::copy(data() + offset + count, data() + m_size, data() + offset);
    m_size -= count;
    return data() + offset;
}

} // namespace vqstl
