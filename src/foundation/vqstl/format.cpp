#include <redozuzo/foundation/vqstl/string.hpp>

#include "foundation/Text.h"

#include <cstdio>

namespace vqstl {

template <class T>
better_string<T>::better_string(const char* format, va_list arguments) requires std::same_as<T, char>
{
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);

    if (length > 0) {
        this->resize(static_cast<size_type>(length));
        std::vsnprintf(this->writable(), this->size() + 1, format, arguments);
    }
}

template <class T>
int better_string<T>::vsprintf(const char* format, va_list arguments) requires std::same_as<T, char>
{
    // Formatted on the side, since an argument may be this string's own text.
    const better_string output(format, arguments);
    *this = output;
    return static_cast<int>(this->size());
}

template <class T>
int better_string<T>::sprintf(const char* format, ...) requires std::same_as<T, char>
{
    if (text::IsNullOrEmpty(format))
        return 0;
    va_list arguments;
    va_start(arguments, format);
    const int length = vsprintf(format, arguments);
    va_end(arguments);
    return length;
}

template <class T>
better_string<T> better_string<T>::Format(const char* format, ...) requires std::same_as<T, char>
{
    va_list arguments;
    va_start(arguments, format);
    better_string output(format, arguments);
    va_end(arguments);
    return output;
}

template <class T>
better_string<T>& better_string<T>::AppendFormat(const char* format, ...) requires std::same_as<T, char>
{
    va_list arguments;
    va_start(arguments, format);
    const better_string output(format, arguments);
    va_end(arguments);
    return append(output);
}

template better_string<char>::better_string(const char*, va_list);
template int better_string<char>::vsprintf(const char*, va_list);
template int better_string<char>::sprintf(const char*, ...);
template CStrA better_string<char>::Format(const char*, ...);
template CStrA& better_string<char>::AppendFormat(const char*, ...);

CStrA WUFormatA(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    CStrA output(format, arguments);
    va_end(arguments);
    return output;
}

} // namespace vqstl
