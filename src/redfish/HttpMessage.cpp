#include <redozuzo/redfish/HttpMessage.hpp>

#include "foundation/JsonReader.h"
#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "redfish/HttpText.h"

#include <redozuzo/foundation/JSON.hpp>

#include <algorithm>
#include <array>

using vqstl::CStrA;

namespace vqsrv {
namespace {

constexpr std::string_view Separator = ": ";

bool IsRepeatable(std::string_view name)
{
    constexpr std::array Names{"Cookie", "Set-Cookie", "Connection", "Server-Timing", "Via"};
    return std::any_of(Names.begin(), Names.end(), [name](const char* each) { return text::EqualsNoCase(name, each); });
}

} // namespace

HttpHeaders& HttpHeaders::operator=(HttpHeaders other) noexcept
{
    m_entries.swap(other.m_entries);
    return *this;
}

void HttpHeaders::clear() noexcept
{
    for (value_type& entry : m_entries)
        secret::Wipe(entry.second);
    m_entries.clear();
}

CStrA HttpHeaders::GetHeader(std::string_view name) const
{
    const const_iterator entry = find_next(begin(), name);
    return entry != end() ? entry->second : CStrA();
}

HttpHeaders::const_iterator HttpHeaders::find_next(const_iterator position, std::string_view name) const noexcept
{
    return std::find_if(position, end(), [name](const auto& entry) { return text::EqualsNoCase(entry.first, name); });
}

void HttpHeaders::append(std::string_view name, std::string_view value)
{
    m_entries.emplace_back({CStrA(text::TrimLeft(name)), CStrA(text::TrimLeft(value))});
}

void HttpHeaders::AddHeader(std::string_view name, std::string_view value, bool replace)
{
    const const_iterator entry = find_next(begin(), name);
    if (entry == end() || (replace && IsRepeatable(name))) {
        append(name, value);
    } else if (replace) {
        CStrA swapped(text::TrimLeft(value, " "));
        swapped.swap(m_entries[static_cast<std::size_t>(entry - begin())].second);
        secret::Wipe(swapped);
    }
}

void HttpHeaders::MergeHeaders(const HttpHeaders& other)
{
    // By index and up to the present size, because the other list may be this one, which grows and moves.
    for (std::size_t i = 0, count = other.size(); i < count; ++i)
        AddHeader(other[i].first, other[i].second, true);
}

std::size_t HttpHeaders::GetHeaderLinesLength() const noexcept
{
    std::size_t length = 0;
    for (const auto& [name, value] : m_entries)
        length += name.size() + Separator.size() + value.size() + http::LineEnd.size();
    return length;
}

void HttpHeaders::GetHeaderLines(CStrA& text) const
{
    if (empty())
        return;
    text.reserve(text.size() + GetHeaderLinesLength());
    for (const auto& [name, value] : m_entries) {
        for (const std::string_view piece : {name.view(), Separator, value.view(), http::LineEnd})
            text.append(piece.data(), piece.size());
    }
}

CStrA HttpResponse::GetMimeType() const
{
    const CStrA type = headers.GetHeader("Content-Type");
    const std::size_t parameters = type.view().find(';');
    return parameters == std::string_view::npos ? type : CStrA(text::TrimRight(type.view().substr(0, parameters)));
}

} // namespace vqsrv

namespace redfish {

bool Response::IsJSON() const
{
    return text::EqualsNoCase(GetMimeType(), "application/json");
}

bool Response::GetJSON(vqsrv::JSDocument& document) const
{
    return IsJSON() && json::Parse(body.c_str(), document) && !document.IsNull();
}

} // namespace redfish
