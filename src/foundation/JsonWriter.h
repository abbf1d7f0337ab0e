// Request bodies. They carry passwords and tokens, so they are written only to memory that is wiped when released.
//
//     const secret::Chars body = json::WriteObject({{"UserName", user}, {"Password", password}, {"Enabled", true}});
#pragma once

#include "foundation/Secret.h"

#include <string_view>
#include <variant>
#include <vector>

namespace json {

/// A name with a text or a boolean. It only refers to its texts.
struct Field {
    std::string_view name;
    std::variant<std::string_view, bool> value;
};

/// The object with these fields in this order, without blanks and without a terminator. Throws std::bad_alloc.
secret::Chars WriteObject(const std::vector<Field>& fields);

} // namespace json
