#include <redozuzo/foundation/vqstl/string.hpp>

#include "foundation/vqstl/Growth.h"

#include <redozuzo/foundation/Util.h>
#include <redozuzo/foundation/vqstl/algorithm.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>

#include <strings.h>

namespace vqstl {
namespace {

/// The C library's functions for each character type.
template <class T>
struct CLibrary;

template <>
struct CLibrary<char> {
    static constexpr auto Compare = std::strncmp;
    static constexpr auto CompareNoCase = ::strncasecmp;
    static constexpr auto MakeUpper = strupr;
    static constexpr auto Convert = std::wcstombs;
    static constexpr const char* ConversionFailure = "wcstombs failure!";
    static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
};

template <>
struct CLibrary<wchar_t> {
    static constexpr auto Compare = std::wcsncmp;
    static constexpr auto CompareNoCase = ::wcsncasecmp;
    static constexpr auto MakeUpper = wcsupr;
    static constexpr auto Convert = std::mbstowcs;
    static constexpr const wchar_t* ConversionFailure = L"mbstowcs failure!";
    static bool IsSpace(wchar_t c) { return std::iswspace(static_cast<std::wint_t>(c)) != 0; }
};

template <class T, class Compare>
int CompareWith(Compare compare, std::basic_string_view<T> a, std::basic_string_view<T> b)
{
    if (const std::size_t common = std::min(a.size(), b.size()); common != 0) {
        if (const int order = compare(a.data(), b.data(), common); order != 0)
            return order;
    }
    return static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size());
}

/// The standard library's search result as ours.
std::size_t IndexOrNpos(std::size_t index)
{
    return std::min(index, CStrA::npos);
}

} // namespace

template <class T>
better_string<T>::better_string(const better_string& other, size_type position, size_type count)
    : better_string(other.view().substr(std::min(position, other.size()), count))
{
}

template <class T>
better_string<T>& better_string<T>::operator=(better_string&& other) noexcept
{
    better_string(std::move(other)).swap(*this);
    return *this;
}

template <class T>
better_string<T>& better_string<T>::operator=(const better_string& other)
{
    if (this != &other)
        _assign(other.data(), other.size());
    return *this;
}

template <class T>
better_string<T>& better_string<T>::operator=(const T* text)
{
    const better_string link(text);
    _assign(link.data(), link.size());
    return *this;
}

template <class T>
better_string<T>& better_string<T>::operator=(const other_char* text)
{
    const size_type count = text != nullptr ? CLibrary<T>::Convert(nullptr, text, 0) : 0;
    if (count == static_cast<size_type>(-1)) {
        *this = CLibrary<T>::ConversionFailure;
    } else {
        this->resize(count);
        if (count != 0)
            CLibrary<T>::Convert(this->writable(), text, count);
    }
    return *this;
}

template <class T>
void better_string<T>::assign(const other_char* text, size_type count)
{
    better_string<other_char> terminated;
    terminated.assign(text, count);
    *this = terminated.c_str();
}

template <class T>
bool better_string<T>::LoadEnvironmentVariable(const char* name)
{
    const char* const value = std::getenv(name);
    if (value != nullptr)
        *this = value;
    return value != nullptr;
}

template <class T>
int better_string<T>::compare(const T* first1, const T* last1, const T* first2, const T* last2) noexcept
{
    return CompareWith<T>(CLibrary<T>::Compare, {first1, last1}, {first2, last2});
}

template <class T>
int better_string<T>::comparei(const T* first1, const T* last1, const T* first2, const T* last2) noexcept
{
    return CompareWith<T>(CLibrary<T>::CompareNoCase, {first1, last1}, {first2, last2});
}

template <class T>
int better_string<T>::comparei(const T* text) const noexcept
{
    return CompareWith<T>(CLibrary<T>::CompareNoCase, *this, better_string(text));
}

template <class T>
bool better_string<T>::Equals(const better_string& other, bool ignoreCase) const noexcept
{
    return CompareWith<T>(ignoreCase ? CLibrary<T>::CompareNoCase : CLibrary<T>::Compare, *this, other) == 0;
}

template <class T>
bool better_string<T>::operator<(const better_string& other) const noexcept
{
    return CompareWith<T>(CLibrary<T>::Compare, *this, other) < 0;
}

template <class T>
auto better_string<T>::find(T character, size_type position) const noexcept -> size_type
{
    return IndexOrNpos(this->view().find(character, position));
}

template <class T>
auto better_string<T>::find(const T* text, size_type position, size_type count) const noexcept -> size_type
{
    return text != nullptr && count != 0 ? IndexOrNpos(this->view().find(text, position, count)) : npos;
}

template <class T>
auto better_string<T>::find_first_of(const T* set, size_type position) const noexcept -> size_type
{
    return IndexOrNpos(this->view().find_first_of(better_string(set).view(), position));
}

template <class T>
auto better_string<T>::find_last_of(T character, size_type position) const noexcept -> size_type
{
    return IndexOrNpos(this->view().find_last_of(character, position));
}

template <class T>
auto better_string<T>::find_last_of(const T* set, size_type position, size_type count) const noexcept -> size_type
{
    return set != nullptr ? IndexOrNpos(this->view().find_last_of(set, position, count)) : npos;
}

template <class T>
better_string<T>& better_string<T>::append(const T* text, size_type count)
{
    if (text == nullptr || count == 0)
        return *this;
    if (count >= npos)
        throw std::bad_alloc();

    const size_type oldLength = this->size();
    const bool fromSelf = growth::PointsInto(text, this->begin(), this->end());
    const auto offset = fromSelf ? text - this->begin() : 0;
    this->resize(oldLength + count);
    view_type::traits_type::move(this->writable() + oldLength, fromSelf ? this->begin() + offset : text, count);
    return *this;
}

template <class T>
better_string<T> better_string<T>::Concatenate(view_type left, view_type right)
{
    better_string joined(left.size() + right.size());
    joined.append(left.data(), left.size()).append(right.data(), right.size());
    return joined;
}

template <class T>
better_string<T>& better_string<T>::erase(size_type position, size_type count)
{
    position = std::min(position, this->size());
    count = std::min(count, this->size() - position);
    if (count != 0) {
        T* const text = this->writable();
        rotate_fast(text + position, text + position + count, text + this->size());
        this->resize(this->size() - count);
    }
    return *this;
}

template <class T>
better_string<T>& better_string<T>::TrimLeft()
{
    const T* const first = std::find_if_not(this->begin(), this->end(), CLibrary<T>::IsSpace);
    return erase(0, static_cast<size_type>(first - this->begin()));
}

template <class T>
better_string<T>& better_string<T>::TrimRight()
{
    size_type kept = this->size();
    while (kept != 0 && ((*this)[kept - 1] == 0 || CLibrary<T>::IsSpace((*this)[kept - 1])))
        --kept;
    return erase(kept);
}

template <class T>
better_string<T>& better_string<T>::MakeUpper()
{
    CLibrary<T>::MakeUpper(this->writable());
    return *this;
}

template <class T>
auto better_string<T>::Replace(const T* from, const T* to) -> size_type
{
    // Built on the side: linear in the length, and both arguments may lie in this string.
    const better_string pattern(from);
    const better_string replacement(to);
    better_string result;
    size_type replaced = 0;
    size_type done = 0;
    for (size_type hit; (hit = find(pattern.data(), done, pattern.size())) != npos; done = hit + pattern.size()) {
        result.append(this->data() + done, hit - done).append(replacement);
        ++replaced;
    }
    if (replaced != 0)
        this->swap(result.append(this->data() + done, this->size() - done));
    return replaced;
}

template class better_string<char>;
template class better_string<wchar_t>;

CStrW operator+(const char* left, const CStrW& right)
{
    CStrW converted;
    converted = left;
    return CStrW::Concatenate(converted, right);
}

} // namespace vqstl
