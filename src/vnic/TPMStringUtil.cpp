#include <redozuzo/vnic/TPMStringUtil.hpp>

#include "foundation/Trace.h"
#include "foundation/Wire.h"

#include <cstdlib>
#include <utility>

namespace Zarn::VNIC {

int TPMStringUtil::SafeStoi(const vqstl::CStrA& text, int& out) noexcept
{
    // A number too large even for strtoll comes out as the largest one, which does not fit either.
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || end != text.end() || !std::in_range<int>(number))
        return -1;
    out = static_cast<int>(number);
    return 0;
}

vqstl::CStrA TPMStringUtil::MaskString(const vqstl::CStrA& text, int count)
{
    const std::size_t kept = std::min(static_cast<std::size_t>(std::max(count, 0)), text.size());
    return vqstl::CStrA(text.view().substr(text.size() - kept));
}

std::vector<std::uint8_t> TPMStringUtil::CStrAToVector(const vqstl::CStrA& text)
{
    return {text.begin(), text.end()};
}

vqstl::CStrA TPMStringUtil::VectorToCStrA(const std::vector<std::uint8_t>& bytes)
{
    return vqstl::CStrA(wire::AsText(bytes));
}

std::vector<std::uint8_t> TPMStringUtil::WideStringToVector(const vqstl::CStrW& text)
{
    std::vector<std::uint8_t> bytes(text.size());
    std::transform(text.begin(), text.end(), bytes.begin(), [](wchar_t c) { return static_cast<std::uint8_t>(c); });
    return bytes;
}

vqstl::CStrW TPMStringUtil::VectorToWideString(const std::vector<std::uint8_t>& bytes)
{
    return vqstl::CStrW(std::wstring(bytes.begin(), bytes.end()));
}

vqstl::CStrA TPMStringUtil::StringToCStrA(const std::string& text)
{
    return vqstl::CStrA(text::UpToZero(text));
}

vqstl::CStrW TPMStringUtil::GetCStrWZerosString(int count)
{
    return vqstl::CStrW(std::wstring(static_cast<std::size_t>(std::max(count, 0)), L'0'));
}

void TPMStringUtil::InsertNewLineAfterEvery64Chars(std::vector<std::uint8_t>& bytes)
{
    constexpr std::ptrdiff_t LineLength = 64;
    for (std::ptrdiff_t end = LineLength; end < std::ssize(bytes); end += LineLength + 1)
        bytes.insert(bytes.begin() + end, '\n');
}

void TPMStringUtil::ConvertGUIDToCStrA(const _GUID* guid, vqstl::CStrA& out)
{
    out = guid != nullptr ? vqsrv::GUIDtoCStrA(*guid, false).Upper() : vqstl::CStrA();
}

void TPMStringUtil::PrintHex(const std::vector<std::uint8_t>& bytes)
{
    if (_DebugPrintEnabled(trace::Info) == 0)
        return;
    vqstl::CStrA digits;
    for (const std::uint8_t byte : bytes)
        digits.AppendFormat("%02X", byte);
    VQ_LOG(Info, "%s\n", digits.c_str());
}

} // namespace Zarn::VNIC
