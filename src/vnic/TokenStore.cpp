#include <redozuzo/vnic/TokenStore.hpp>

#include "vnic/Operation.h"
#include "vnic/tokenstore/TPMRequestHandler.h"

#include <algorithm>

namespace Zarn::VNIC {
namespace {

/// Frames a request, which makes a handler of its own and so leaves nothing open.
template <class Request>
VQSRV_RC Frame(const vqstl::CStrA& hostAppId, const char* name, Request request)
{
    const Operation op(hostAppId, VNIC, name);
    return op.Run([&] { return op.End(request()); });
}

} // namespace

VQSRV_RC SaveAppToken(const vqstl::CStrA& hostAppId, const vqstl::CStrA& token, const vqstl::CStrA& salt)
{
    return Frame(hostAppId, "SaveAppToken", [&] { return TPMRequestHandler().SaveAppToken(hostAppId, token, salt); });
}

VQSRV_RC RetrieveAppToken(const vqstl::CStrA& hostAppId, const vqstl::CStrA& salt, vqstl::CStrA& token)
{
    return Frame(hostAppId, "RetrieveAppToken",
                 [&] { return TPMRequestHandler().RetrieveAppToken(hostAppId, salt, token); });
}

VQSRV_RC RemoveAppTokenTPM(const vqstl::CStrA& hostAppId)
{
    return Frame(hostAppId, "RemoveAppTokenTPM", [&] { return TPMRequestHandler().RemoveAppToken(hostAppId); });
}

VQSRV_RC GetAppIdsInTPM(const vqstl::CStrA& hostAppId, std::vector<vqstl::CStrA>& ids)
{
    return Frame(hostAppId, "GetAppIdsInTPM", [&] { return TPMRequestHandler().GetAppIdsInBlob(hostAppId, ids); });
}

VQSRV_RC AppIdExistsInTPM(const vqstl::CStrA& hostAppId, bool& exists)
{
    const Operation op(hostAppId, VNIC, "AppIdExistsInTPM");
    return op.Run([&] {
        if (hostAppId.size() != HostAppIdLength)
            return op.Fail("InvalidParameter", VQSRV_RC_InvalidParameter);

        exists = false;
        std::vector<vqstl::CStrA> ids;
        if (const VQSRV_RC result = GetAppIdsInTPM(hostAppId, ids); result != VQSRV_RC_Success)
            return op.Fail("GetAppIdsInTPM failed", result);

        exists = std::find(ids.begin(), ids.end(), hostAppId) != ids.end();
        if (exists)
            op.Info("AppId Present");
        return op.End();
    });
}

VQSRV_RC Sign(const vqstl::CStrA& hostAppId, const vqstl::CStrA& data, vqstl::CStrA& signature, bool& keyPresent)
{
    return Frame(hostAppId, "Sign", [&] { return TPMRequestHandler().Sign(hostAppId, data, signature, keyPresent); });
}

} // namespace Zarn::VNIC
