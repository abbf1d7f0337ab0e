// Looking into a peer's JSON, where any value may be missing or of another type. RapidJSON's own look-ups assert
// what these test. They take and give null, so they nest:
//
//     const auto name = json::StringMember(json::ObjectMember(&document, "Oem"), "Name");
#pragma once

#include <redozuzo/foundation/JSON.hpp>

#include <optional>
#include <string_view>

namespace json {

/// The first member of that name, of whatever type.
inline const vqsrv::JSValue* Member(const vqsrv::JSValue* object, std::string_view name)
{
    if (object == nullptr || !object->IsObject())
        return nullptr;
    for (const auto& member : object->GetObject()) {
        if (std::string_view(member.name.GetString(), member.name.GetStringLength()) == name)
            return &member.value;
    }
    return nullptr;
}

inline const vqsrv::JSValue* ObjectMember(const vqsrv::JSValue* object, std::string_view name)
{
    const vqsrv::JSValue* const value = Member(object, name);
    return value != nullptr && value->IsObject() ? value : nullptr;
}

inline const vqsrv::JSValue* ArrayMember(const vqsrv::JSValue* object, std::string_view name)
{
    const vqsrv::JSValue* const value = Member(object, name);
    return value != nullptr && value->IsArray() ? value : nullptr;
}

/// The text lies in the document. It is followed by a zero, and may hold zeros too.
inline std::optional<std::string_view> StringMember(const vqsrv::JSValue* object, std::string_view name)
{
    const vqsrv::JSValue* const value = Member(object, name);
    if (value == nullptr || !value->IsString())
        return std::nullopt;
    return std::string_view(value->GetString(), value->GetStringLength());
}

} // namespace json
