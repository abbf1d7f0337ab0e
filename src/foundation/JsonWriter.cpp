#include "foundation/JsonWriter.h"

#include <redozuzo/foundation/JSON.hpp>

#include <rapidjson/writer.h>

namespace json {
namespace {

/// RapidJSON's output stream interface.
struct SecretStream {
    using Ch = char;

    void Put(char c) { text.push_back(c); }
    void Flush() {}

    secret::Chars text;
};

using Writer = rapidjson::Writer<SecretStream, rapidjson::UTF8<>, rapidjson::UTF8<>, vqsrv::JSAllocator>;

void Write(Writer& writer, std::string_view text)
{
    writer.String(text.empty() ? "" : text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void Write(Writer& writer, bool value)
{
    writer.Bool(value);
}

} // namespace

secret::Chars WriteObject(const std::vector<Field>& fields)
{
    SecretStream stream;
    Writer writer(stream, &vqsrv::JSDocument::allocator);
    writer.StartObject();
    for (const Field& field : fields) {
        Write(writer, field.name);
        std::visit([&](auto value) { Write(writer, value); }, field.value);
    }
    writer.EndObject();
    return std::move(stream.text);
}

} // namespace json
