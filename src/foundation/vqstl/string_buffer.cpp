#include <redozuzo/foundation/vqstl/string.hpp>

#include "foundation/vqstl/Growth.h"

#include <redozuzo/foundation/HeapUtil.h>
#include <redozuzo/foundation/vqstl/algorithm.hpp>

#include <algorithm>
#include <new>
#include <string>

namespace vqstl {
namespace {

template <class T>
std::size_t AllocationFor(std::size_t count, bool exact)
{
    if (count >= std::min(string_buffer<T>::npos, growth::MaxBytes / sizeof(T)))
        throw std::bad_alloc();
    const std::size_t need = (count + 1) * sizeof(T);
    if (need < growth::SteppedBelow)
        return growth::StepAbove(need);
    return exact ? need : NextPow2(static_cast<std::uint32_t>(need));
}

} // namespace

template <class T>
void string_buffer<T>::release() noexcept
{
    if (m_capacity != 0)
        ufree(owned());
    m_length = 0;
    m_capacity = 0;
    m_data = &nullstring;
}

template <class T>
void string_buffer<T>::reallocate(size_type count, bool exact)
{
    const size_type allocation = AllocationFor<T>(count, exact);
    const auto capacity = static_cast<std::uint32_t>(allocation / sizeof(T) - 1);
    const bool linked = m_capacity == 0;
    T* const buffer = static_cast<T*>(urealloc(linked ? nullptr : owned(), allocation));
    if (linked) {
        m_length = std::min(m_length, capacity);
        *std::copy_n(m_data, m_length, buffer) = 0;
    }
    buffer[capacity] = 0;
    m_data = buffer;
    m_capacity = capacity;
}

template <class T>
T* string_buffer<T>::writable()
{
    copy_link();
    return owned();
}

template <class T>
void string_buffer<T>::copy_link()
{
    if (m_capacity == 0)
        assign(m_data, m_length);
}

template <class T>
void string_buffer<T>::reserve(size_type count, bool exact)
{
    if (count == 0)
        release();
    else if (count > m_capacity)
        reallocate(std::max<size_type>(count, m_length), exact);
}

template <class T>
void string_buffer<T>::resize(size_type count, bool exact)
{
    if (count == 0) {
        release();
        return;
    }
    if (count > m_capacity)
        reallocate(count, exact);
    m_length = static_cast<std::uint32_t>(count);
    owned()[count] = 0;
}

template <class T>
void string_buffer<T>::assign(const T* text, size_type count)
{
    store(text, text != nullptr && count != 0 && *text != 0 ? count : 0, true);
}

template <class T>
void string_buffer<T>::store(const T* text, size_type count, bool exact)
{
    // A source inside an owned buffer fits the capacity, so the buffer stays where it is. The terminator comes
    // last, since its place may be one of the source's.
    if (count > m_capacity)
        reallocate(count, exact);
    std::char_traits<T>::move(owned(), text, count);
    resize(count);
}

template class string_buffer<char>;
template class string_buffer<wchar_t>;

} // namespace vqstl
