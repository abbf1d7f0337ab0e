// The token file and the processor's accounts, side by side.

#include <redozuzo/hostapp/Accounts.hpp>

#include "hostapp/AccountSteps.h"

#include <redozuzo/vnic/TokenStore.hpp>

#include <algorithm>

namespace Zarn::VNIC {
namespace {

using vqstl::CStrA;

std::vector<AppIdComparisonInfo> Merge(const std::vector<CStrA>& storedIds, const std::vector<AppIdAndName>& accounts)
{
    std::vector<AppIdComparisonInfo> rows;
    std::vector<bool> matched(accounts.size());
    for (const CStrA& id : storedIds) {
        const auto account = std::find_if(accounts.begin(), accounts.end(),
                                          [&](const AppIdAndName& app) { return IsSameApplication(app.first, id); });
        if (account == accounts.end()) {
            rows.push_back({id, "NA", true, false});
        } else {
            rows.push_back({id, account->second, true, true});
            matched[static_cast<std::size_t>(account - accounts.begin())] = true;
        }
    }
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        if (!matched[i])
            rows.push_back({accounts[i].first, accounts[i].second, false, true});
    }
    return rows;
}

} // namespace

VQSRV_RC CompareAppIds(const CStrA& hostAppId, const CStrA& hostAppName, const CStrA& salt,
                       std::vector<AppIdComparisonInfo>& rows)
{
    const Operation op(hostAppId, VNIC, "CompareAppIds");
    return op.Run([&] {
        if (hostAppId.size() != HostAppIdLength || hostAppName.empty() || salt.empty())
            return op.Fail("InvalidParameter", VQSRV_RC_InvalidParameter);
        rows.clear();

        std::vector<CStrA> storedIds;
        if (const VQSRV_RC rc = GetAppIdsInTPM(hostAppId, storedIds); rc != VQSRV_RC_Success)
            return op.Fail("GetAppIdsInTPM failed", rc);
        std::vector<AppIdAndName> accounts;
        if (const VQSRV_RC rc = GetAppIdsFromZARN(hostAppId, hostAppName, {.salt = salt, .useSalt = true}, accounts);
            rc != VQSRV_RC_Success)
            return op.Fail("GetAppIdsInZARN failed", rc);

        rows = Merge(storedIds, accounts);
        return op.End();
    });
}

} // namespace Zarn::VNIC
