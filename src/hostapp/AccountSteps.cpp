#include "hostapp/AccountSteps.h"

#include "foundation/Text.h"

#include <algorithm>

namespace Zarn::VNIC {
namespace {

using vqstl::CStrA;

bool IsPathSegment(std::string_view id)
{
    const auto breaksOut = [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || text::Contains("/?#%\x7F", {&c, 1});
    };
    return !id.empty() && id != "." && id != ".." && std::none_of(id.begin(), id.end(), breaksOut);
}

} // namespace

bool AreValid(const CStrA& hostAppId, const CStrA* hostAppName, const LoginOptions& options)
{
    if (hostAppId.size() != HostAppIdLength || (hostAppName != nullptr && hostAppName->empty()))
        return false;
    return options.useSalt ? !options.salt.empty() : !options.userName.empty() && !options.password.empty();
}

const CStrA* FindAccount(const AppAccountMap& accounts, const CStrA& hostAppId, const CStrA* hostAppName)
{
    for (const auto& [accountId, app] : accounts) {
        if (IsSameApplication(app.first, hostAppId) && (hostAppName == nullptr || app.second == *hostAppName))
            return &accountId;
    }
    return nullptr;
}

std::optional<CStrA> AccountPath(const Operation& op, const CStrA& accountId, const CStrA& suffix)
{
    if (IsPathSegment(accountId))
        return APP_ACCOUNTS_ZARN_PATH + accountId + suffix;
    op.Error("Invalid account \"Id\" in the response.");
    return std::nullopt;
}

} // namespace Zarn::VNIC
