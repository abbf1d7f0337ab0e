#pragma once

#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <memory>
#include <vector>

namespace Zarn::VNIC {

class TPMUtility;

/// The front door of the token store: it turns a request into a form for its engine and reads the answer back. The
/// results are those of <redozuzo/vnic/TokenStore.hpp>. A standard exception becomes VQSRV_RC_ExceptionCaught; any
/// other passes on, as does one from the constructor. A handler is used by one thread at a time.
class TPMRequestHandler {
public:
    /// The engine that keeps tokens in files.
    static std::unique_ptr<TPMUtility> CreateTPMUtilityInstance();

    TPMRequestHandler();
    ~TPMRequestHandler();

    VQSRV_RC SaveAppToken(const vqstl::CStrA& hostAppId, const vqstl::CStrA& appToken, const vqstl::CStrA& salt);

    /// `appToken` is empty unless a token was found. The caller wipes it.
    VQSRV_RC RetrieveAppToken(const vqstl::CStrA& hostAppId, const vqstl::CStrA& salt, vqstl::CStrA& appToken);

    /// Appends to `ids`; a failure empties it.
    VQSRV_RC GetAppIdsInBlob(const vqstl::CStrA& hostAppId, std::vector<vqstl::CStrA>& ids);

    VQSRV_RC RemoveAppToken(const vqstl::CStrA& hostAppId);

    /// Sets both outputs, whatever the result.
    VQSRV_RC Sign(const vqstl::CStrA& hostAppId, const vqstl::CStrA& data, vqstl::CStrA& signature, bool& keyPresent);

private:
    std::unique_ptr<TPMUtility> m_engine;
};

} // namespace Zarn::VNIC
