// The text type that carries strings across the library's interfaces, narrow and wide.
//
// A string made from a `const T*` does not copy: it links to that text until it is first changed, and a move passes
// the link on. The text must outlive the link. Every other constructor, and every assignment of a text, copies.
//
// A string is always zero-terminated and may hold zeros. It is used by one thread at a time. Whatever allocates
// throws std::bad_alloc when memory runs out or the length would reach npos. Positions and counts beyond the end
// are limited to the text, and a text argument may lie in the string that it is given to.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vqstl {

/// The storage of a string.
template <class T>
class REDOZUZO_API string_buffer {
public:
    using value_type = T;
    using size_type = std::size_t;
    using const_iterator = const T*;
    using view_type = std::basic_string_view<T>;

    /// The result of a search that finds nothing.
    static constexpr size_type npos = 0x7fffffff;

    constexpr string_buffer() noexcept = default;

    /// Links to the text; null counts as empty.
    constexpr string_buffer(const T* text) noexcept
    {
        if (text != nullptr && *text != 0) {
            m_length = static_cast<std::uint32_t>(view_type(text).size());
            m_data = text;
        }
    }

    string_buffer(const string_buffer&) = delete;
    string_buffer& operator=(const string_buffer&) = delete;

    constexpr ~string_buffer()
    {
        if (m_capacity != 0)
            release();
    }

    constexpr size_type size() const noexcept { return m_length; }
    constexpr size_type length() const noexcept { return m_length; }
    constexpr bool empty() const noexcept { return m_length == 0; }

    /// How many characters the owned buffer holds; 0 while the string is linked.
    constexpr size_type capacity() const noexcept { return m_capacity; }

    constexpr const T* c_str() const noexcept { return m_data; }
    constexpr const T* data() const noexcept { return m_data; }
    constexpr const T* begin() const noexcept { return m_data; }
    constexpr const T* end() const noexcept { return m_data + m_length; }
    constexpr T operator[](size_type index) const noexcept { return m_data[index]; }
    constexpr view_type view() const noexcept { return {m_data, m_length}; }

    /// Makes the text owned and gives its size() characters for changing in place.
    T* writable();

    /// Turns a link into an owned, exactly sized copy.
    void copy_link();

    /// Makes room: in steps of 16 bytes up to 64, and beyond that exactly or in powers of two. Reserving 0 empties
    /// the string and frees its buffer.
    void reserve(size_type count, bool exact = false);

    /// Sets the length and the terminator. New characters are not initialised.
    void resize(size_type count, bool exact = false);

    /// Copies `count` characters into an exactly sized buffer. A text that is null or begins with a zero gives the
    /// empty string.
    void assign(const T* text, size_type count);

    /// Frees an owned buffer.
    void clear() noexcept { release(); }

    void swap(string_buffer& other) noexcept
    {
        std::swap(m_length, other.m_length);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_data, other.m_data);
    }

protected:
    void store(const T* text, size_type count, bool exact);

private:
    static constexpr T nullstring = 0;

    void release() noexcept;
    void reallocate(size_type count, bool exact);
    T* owned() noexcept { return const_cast<T*>(m_data); }

    std::uint32_t m_length = 0;
    std::uint32_t m_capacity = 0;
    const T* m_data = &nullstring;
};

/// A string with its operations. Formatting exists for the narrow form only.
template <class T>
class REDOZUZO_API better_string : public string_buffer<T> {
    using base = string_buffer<T>;
    using other_char = std::conditional_t<std::same_as<T, char>, wchar_t, char>;

public:
    using base::npos;
    using typename base::size_type;
    using typename base::view_type;

    constexpr better_string() noexcept = default;

    /// Links to the text; null counts as empty.
    constexpr better_string(const T* text) noexcept : base(text) {}

    /// Owned copies. A writable text is copied because it is likely to change or go away.
    better_string(T* text) { *this = text; }
    better_string(const T* first, const T* last) { _assign(first, static_cast<size_type>(last - first)); }
    explicit better_string(view_type text) { _assign(text.data(), text.size()); }
    better_string(const better_string& other) : better_string(other.view()) {}
    better_string(const better_string& other, size_type position, size_type count = npos);

    /// An empty string with room for exactly `room` characters.
    explicit better_string(size_type room) { this->reserve(room, true); }

    REDOZUZO_PRINTF(2, 0) better_string(const char* format, va_list arguments) requires std::same_as<T, char>;

    /// Moves leave the source empty.
    better_string(better_string&& other) noexcept : base() { this->swap(other); }
    better_string& operator=(better_string&& other) noexcept;

    constexpr ~better_string() = default;

    better_string& operator=(const better_string& other);
    better_string& operator=(const T* text);

    /// Convert between narrow and wide by the current locale. A text that does not convert gives
    /// "wcstombs failure!" or "mbstowcs failure!".
    better_string& operator=(const other_char* text);
    void assign(const other_char* text, size_type count);
    using base::assign;

    /// Copies exactly `count` characters, zeros included.
    void _assign(const T* text, size_type count) { this->store(text, count, false); }

    /// Becomes the variable's value and gives true, or stays as it is when there is no such variable.
    bool LoadEnvironmentVariable(const char* name);

    constexpr operator view_type() const noexcept { return this->view(); }
    better_string Left(int count) const { return {*this, 0, count > 0 ? static_cast<size_type>(count) : 0}; }

    /// Negative, 0 or positive. Where the common length is equal, the shorter text is the smaller.
    static int compare(const T* first1, const T* last1, const T* first2, const T* last2) noexcept;
    static int comparei(const T* first1, const T* last1, const T* first2, const T* last2) noexcept;
    int comparei(const T* text) const noexcept;
    bool Equals(const better_string& other, bool ignoreCase) const noexcept;
    bool operator<(const better_string& other) const noexcept;
    bool operator==(const better_string& other) const noexcept { return this->view() == other.view(); }
    bool operator==(const T* text) const noexcept { return *this == better_string(text); }

    /// An index, or npos. A null or empty pattern is never found.
    size_type find(T character, size_type position = 0) const noexcept;
    size_type find(const T* text, size_type position, size_type count) const noexcept;
    size_type find_first_of(const T* set, size_type position = 0) const noexcept;
    size_type find_last_of(T character, size_type position = npos) const noexcept;
    size_type find_last_of(const T* set, size_type position, size_type count) const noexcept;

    /// A null text appends nothing.
    better_string& append(const T* text, size_type count);
    better_string& append(const better_string& other) { return append(other.data(), other.size()); }
    better_string& append(const T* text) { return append(better_string(text)); }
    better_string& operator+=(const better_string& other) { return append(other); }
    better_string& operator+=(T character) { return append(&character, 1); }

    /// The two texts in one exactly sized string.
    static better_string Concatenate(view_type left, view_type right);
    friend better_string operator+(const better_string& a, const better_string& b) { return Concatenate(a, b); }

    better_string& erase(size_type position, size_type count = npos);

    /// Remove white space; at the right end, zeros too.
    better_string& TrimLeft();
    better_string& TrimRight();
    better_string& Trim() { return TrimRight().TrimLeft(); }

    better_string& MakeUpper();
    better_string Upper() const { return std::move(better_string(*this).MakeUpper()); }

    /// Replaces every occurrence, left to right, never searching a replacement; gives their number.
    size_type Replace(const T* from, const T* to);

    /// Replace the text with printf output and give its length. sprintf with an empty format changes nothing.
    REDOZUZO_PRINTF(2, 0) int vsprintf(const char* format, va_list arguments) requires std::same_as<T, char>;
    REDOZUZO_PRINTF(2, 3) int sprintf(const char* format, ...) requires std::same_as<T, char>;

    REDOZUZO_PRINTF(1, 2) static better_string Format(const char* format, ...) requires std::same_as<T, char>;
    REDOZUZO_PRINTF(2, 3) better_string& AppendFormat(const char* format, ...) requires std::same_as<T, char>;
};

using CStrA = better_string<char>;
using CStrW = better_string<wchar_t>;

/// The same as CStrA::Format.
REDOZUZO_API CStrA WUFormatA(const char* format, ...) REDOZUZO_PRINTF(1, 2);

/// The converted narrow text, followed by the wide one.
REDOZUZO_API CStrW operator+(const char* left, const CStrW& right);

} // namespace vqstl
