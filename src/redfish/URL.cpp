#include <redozuzo/redfish/URL.hpp>

#include "foundation/Text.h"
#include "foundation/Trace.h"

#include <algorithm>
#include <charconv>
#include <string_view>

using vqstl::CStrA;

namespace vqsrv {
namespace {

constexpr std::string_view Reserved = "!*'();:@&=+$,/?%#[]";

/// What precedes the first of the delimiters; all of the text when it holds none.
std::string_view UpTo(std::string_view rest, std::string_view delimiters)
{
    return rest.substr(0, rest.find_first_of(delimiters));
}

std::string_view TakeUpTo(std::string_view& rest, std::string_view delimiters)
{
    const std::string_view piece = UpTo(rest, delimiters);
    rest.remove_prefix(piece.size());
    return piece;
}

bool Skip(std::string_view& rest, std::string_view prefix)
{
    if (!rest.starts_with(prefix))
        return false;
    rest.remove_prefix(prefix.size());
    return true;
}

void TakeScheme(std::string_view& rest, URL& url)
{
    std::string_view behind = rest;
    const std::string_view scheme = TakeUpTo(behind, ":/?#");

    // A digit after the colon makes it "host:port".
    if (Skip(behind, ":") && (behind.empty() || !text::IsDigit(behind.front()))) {
        url.scheme = CStrA(scheme);
        rest = behind;
    }
}

void TakeUserInformation(std::string_view& rest, URL& url)
{
    std::string_view behind = rest;
    std::string_view information = TakeUpTo(behind, "@/?#");
    if (!Skip(behind, "@"))
        return;
    url.user = CStrA(TakeUpTo(information, ":"));
    if (Skip(information, ":"))
        url.password = CStrA(information);
    rest = behind;
}

bool TakePort(std::string_view& rest, URL& url)
{
    const std::string_view digits = TakeUpTo(rest, "/?#");
    if (!std::all_of(digits.begin(), digits.end(), text::IsDigit))
        return false;
    if (std::from_chars(digits.begin(), digits.end(), url.port).ec == std::errc::result_out_of_range)
        url.port = INT32_MAX;
    return url.port >= 1 && url.port <= UINT16_MAX;
}

bool TakeApart(std::string_view rest, URL& url)
{
    if (rest.starts_with(':'))
        return false;
    TakeScheme(rest, url);
    if (Skip(rest, "//"))
        TakeUserInformation(rest, url);
    url.host = CStrA(TakeUpTo(rest, ":/?#"));
    if (Skip(rest, ":") && !TakePort(rest, url))
        return false;
    url.path = CStrA(TakeUpTo(rest, "?#"));
    url.query = CStrA(TakeUpTo(rest, "#"));
    url.fragment = CStrA(rest);
    return true;
}

/// Appends a query or fragment, which a caller may have stored without its leading mark.
void AppendMarked(CStrA& text, char mark, const CStrA& component)
{
    if (!component.empty() && component[0] != mark)
        text += mark;
    text += component;
}

void AppendAuthority(CStrA& text, const URL& url)
{
    if (!url.user.empty()) {
        text += url.user;
        if (!url.password.empty())
            text.append(":").append(url.password);
        text += '@';
    }
    text += url.host;
    if (url.port != 0)
        text.AppendFormat(":%d", url.port);
}

bool MustBeEscaped(char c)
{
    return static_cast<signed char>(c) <= ' ' || Reserved.find(c) != std::string_view::npos;
}

bool BeginsWithEscape(std::string_view rest)
{
    return rest.size() >= 3 && rest[0] == '%' && text::IsHexDigit(rest[1]) && text::IsHexDigit(rest[2]);
}

/// Whether the host is made of these characters alone, with the separator among them.
bool IsSpelledWith(const char* host, std::string_view characters, std::string_view separator)
{
    const std::string_view name = text::OrEmpty(host);
    return name.find_first_not_of(characters) == std::string_view::npos && text::Contains(name, separator);
}

} // namespace

bool URL::Parse(const char* text)
{
    const trace::Scope scope("URL::Parse");

    // The text may be one of this URL's own fields.
    URL parsed;
    const bool wellFormed = TakeApart(text::OrEmpty(text), parsed);
    *this = std::move(parsed);
    return wellFormed;
}

CStrA URL::GetRequestPath() const
{
    const trace::Scope scope("URL::GetRequestPath");
    CStrA target(path.empty() ? "/" : path.view());
    AppendMarked(target, '?', query);
    return target;
}

CStrA URL::ToString() const
{
    const trace::Scope scope("URL::ToString");
    CStrA text;
    if (host.empty() && path.empty() && fragment.empty())
        return text;

    if (!scheme.empty())
        text.append(scheme).append("://");
    else if (!host.empty())
        text.append("//");
    if (!host.empty())
        AppendAuthority(text, *this);
    text += path;
    AppendMarked(text, '?', query);
    AppendMarked(text, '#', fragment);
    return text;
}

bool URL::NeedsEncoding(const char* text)
{
    const trace::Scope scope("URL::NeedsEncoding");
    const std::string_view plain = text::OrEmpty(text);
    return std::any_of(plain.begin(), plain.end(), MustBeEscaped);
}

CStrA URL::Encode(const char* text)
{
    const trace::Scope scope("URL::Encode");
    const std::string_view plain = text::OrEmpty(text);
    const auto escapes = static_cast<std::size_t>(std::count_if(plain.begin(), plain.end(), MustBeEscaped));

    CStrA encoded(plain.size() + 2 * escapes);
    for (const char c : plain) {
        if (MustBeEscaped(c))
            encoded.AppendFormat("%%%02X", static_cast<unsigned char>(c));
        else
            encoded += c;
    }
    return encoded;
}

CStrA URL::Decode(const char* text)
{
    CStrA plain;
    for (std::string_view rest = text::OrEmpty(text); !rest.empty(); rest.remove_prefix(1)) {
        auto byte = static_cast<unsigned char>(rest.front());
        if (BeginsWithEscape(rest)) {
            std::from_chars(rest.data() + 1, rest.data() + 3, byte, 16);
            rest.remove_prefix(2);
        }
        plain += static_cast<char>(byte);
    }
    return plain;
}

bool IsNumericIPv4Address(const char* host)
{
    const trace::Scope scope("IsNumericIPv4Address");
    return IsSpelledWith(host, "0123456789.", ".");
}

bool IsNumericIPv6Address(const char* host)
{
    const trace::Scope scope("IsNumericIPv6Address");
    return IsSpelledWith(host, "0123456789abcdefABCDEF:[]%", ":");
}

bool IsNumericIPAddress(const char* host)
{
    return IsNumericIPv4Address(host) || IsNumericIPv6Address(host);
}

} // namespace vqsrv
