#include "foundation/JsonReader.h"

#include <string_view>

namespace json {
namespace {

// The default parser recurses, so deep nesting would overflow the stack.
constexpr unsigned Flags =
    rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag | rapidjson::kParseIterativeFlag;

/// RapidJSON 1.1.0 lets a negative exponent near INT_MIN wrap around, and then reads far outside a table. This
/// handler is given the numbers unconverted, and stops at an exponent long enough for that.
struct ExponentCheck : rapidjson::BaseReaderHandler<> {
    static bool RawNumber(const char* digits, rapidjson::SizeType length, bool /*copy*/)
    {
        constexpr std::size_t MaxExponentDigits = 8;
        const std::string_view number(digits, length);
        const std::size_t minus = number.find('-', 1);
        return minus == std::string_view::npos || number.substr(minus + 1).size() <= MaxExponentDigits;
    }
};

bool HasAbsurdExponent(const char* text)
{
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, vqsrv::JSAllocator> reader(
        &vqsrv::JSDocument::allocator);
    rapidjson::StringStream stream(text);
    ExponentCheck check;
    return reader.Parse<Flags | rapidjson::kParseNumbersAsStringsFlag>(stream, check).Code() ==
           rapidjson::kParseErrorTermination;
}

} // namespace

bool Parse(const char* text, vqsrv::JSDocument& document)
{
    return !HasAbsurdExponent(text) && !document.Parse<Flags>(text).HasParseError();
}

} // namespace json
