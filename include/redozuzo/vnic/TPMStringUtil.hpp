#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/Guid.hpp>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Zarn::VNIC {

/// Conversions between the library's texts, standard strings and bytes. Every text given back owns its characters.
/// All are safe from any thread; those that allocate throw std::bad_alloc.
class REDOZUZO_API TPMStringUtil {
public:
    TPMStringUtil() = delete;

    /// 0 when the whole text is a decimal number that fits an int; white space and a sign may lead it. Otherwise
    /// non-zero, and `out` stays as it is.
    static int SafeStoi(const vqstl::CStrA& text, int& out) noexcept;

    /// The last `count` characters, or all of a text that is no longer. A negative count gives none.
    static vqstl::CStrA MaskString(const vqstl::CStrA& text, int count);

    /// One byte for each character and back, zeros included.
    static std::vector<std::uint8_t> CStrAToVector(const vqstl::CStrA& text);
    static vqstl::CStrA VectorToCStrA(const std::vector<std::uint8_t>& bytes);

    /// The same for wide text, of whose characters only the low 8 bits are kept.
    static std::vector<std::uint8_t> WideStringToVector(const vqstl::CStrW& text);
    static vqstl::CStrW VectorToWideString(const std::vector<std::uint8_t>& bytes);

    /// The string up to its first zero.
    static vqstl::CStrA StringToCStrA(const std::string& text);

    /// `count` times the digit '0'.
    static vqstl::CStrW GetCStrWZerosString(int count);

    /// Breaks the bytes into lines of 64. The last line gets no line feed.
    static void InsertNewLineAfterEvery64Chars(std::vector<std::uint8_t>& bytes);

    /// Replaces `out` with the upper-case form 8-4-4-4-12; a null GUID empties it.
    static void ConvertGUIDToCStrA(const _GUID* guid, vqstl::CStrA& out);

    /// Writes the bytes to the debug log, at level 8, as one run of hexadecimal digits.
    static void PrintHex(const std::vector<std::uint8_t>& bytes);
};

} // namespace Zarn::VNIC
