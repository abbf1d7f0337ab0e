// Looking at text without copying it. Letter case and white space are those of ASCII, whatever the host program's
// locale: these functions read protocols and file formats.
#pragma once

#include <algorithm>
#include <string_view>

namespace text {

inline constexpr std::string_view WhiteSpace = " \t\n\v\f\r";

constexpr const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

constexpr bool IsNullOrEmpty(const char* text)
{
    return text == nullptr || *text == '\0';
}

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr char ToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ToUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool IsLetter(char c)
{
    return ToLower(c) >= 'a' && ToLower(c) <= 'z';
}

constexpr bool IsHexDigit(char c)
{
    return IsDigit(c) || (ToLower(c) >= 'a' && ToLower(c) <= 'f');
}

constexpr bool Contains(std::string_view text, std::string_view piece)
{
    return text.find(piece) != std::string_view::npos;
}

constexpr bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return ToLower(x) == ToLower(y); });
}

constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

constexpr std::string_view TrimLeft(std::string_view text, std::string_view unwanted = WhiteSpace)
{
    return text.substr(std::min(text.find_first_not_of(unwanted), text.size()));
}

constexpr std::string_view TrimRight(std::string_view text, std::string_view unwanted = WhiteSpace)
{
    return text.substr(0, text.find_last_not_of(unwanted) + 1);
}

constexpr std::string_view Trim(std::string_view text)
{
    return TrimRight(TrimLeft(text));
}

/// The text up to its first zero character, or all of it.
constexpr std::string_view UpToZero(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

} // namespace text
