// What the operations on application accounts share. Where a name is a pointer, null stands for the form of an
// operation that goes by the id alone.
#pragma once

#include "vnic/Operation.h"
#include "vnic/ShortKey.h"

#include <redozuzo/hostapp/Accounts.hpp>

#include <optional>

namespace Zarn::VNIC {

/// Whether the id has its length, a name is not empty, and the options hold what their kind of login needs.
bool AreValid(const vqstl::CStrA& hostAppId, const vqstl::CStrA* hostAppName, const LoginOptions& options);

inline bool IsSameApplication(std::string_view hostAppId, std::string_view other)
{
    return ShortKeyOf(hostAppId) == ShortKeyOf(other);
}

/// The Id of the application's first account, or null.
const vqstl::CStrA* FindAccount(const AppAccountMap& accounts, const vqstl::CStrA& hostAppId,
                                const vqstl::CStrA* hostAppName);

/// The account's path with a suffix. The Id comes from the peer: one that could make the request mean another
/// resource is logged and gives nothing.
std::optional<vqstl::CStrA> AccountPath(const Operation& op, const vqstl::CStrA& accountId, const vqstl::CStrA& suffix);

} // namespace Zarn::VNIC
