#include "vnic/tokenstore/TPMRequestHandler.h"

#include "vnic/Operation.h"
#include "vnic/tokenstore/TPMUtilityCFGImpl.h"

#include <redozuzo/vnic/TPMStringUtil.hpp>

namespace Zarn::VNIC {
namespace {

/// Lets `request` work on a fresh form, and gives the form's result.
template <class Form, class Request>
VQSRV_RC Submit(const vqstl::CStrA& hostAppId, const char* name, Request request)
{
    const Operation op(hostAppId, TPM_REQUEST_HANDLER, name);
    return op.Guard([&] {
        Form form;
        form.hostAppId = hostAppId;
        request(form);
        return form.result;
    });
}

} // namespace

std::unique_ptr<TPMUtility> TPMRequestHandler::CreateTPMUtilityInstance()
{
    return std::make_unique<TPMUtilityCFGImpl>();
}

TPMRequestHandler::TPMRequestHandler() : m_engine(CreateTPMUtilityInstance()) {}

TPMRequestHandler::~TPMRequestHandler() = default;

VQSRV_RC TPMRequestHandler::SaveAppToken(const vqstl::CStrA& hostAppId, const vqstl::CStrA& appToken,
                                         const vqstl::CStrA& salt)
{
    return Submit<SaveAppTokenRespForm>(hostAppId, "SaveAppToken", [&](SaveAppTokenRespForm& form) {
        form.appToken = secret::Copy(wire::AsBytes(appToken));
        form.salt = secret::Copy(wire::AsBytes(salt));
        m_engine->SaveAppToken(form);
    });
}

VQSRV_RC TPMRequestHandler::RetrieveAppToken(const vqstl::CStrA& hostAppId, const vqstl::CStrA& salt,
                                             vqstl::CStrA& appToken)
{
    return Submit<RetrieveAppTokenRespForm>(hostAppId, "RetrieveAppToken", [&](RetrieveAppTokenRespForm& form) {
        form.salt = secret::Copy(wire::AsBytes(salt));
        m_engine->RetrieveAppToken(form);
        secret::Wipe(appToken);
        if (form.result == VQSRV_RC_Success && form.found)
            appToken = vqstl::CStrA(wire::AsText(form.appToken));
    });
}

VQSRV_RC TPMRequestHandler::GetAppIdsInBlob(const vqstl::CStrA& hostAppId, std::vector<vqstl::CStrA>& ids)
{
    return Submit<TPMResponseForm>(hostAppId, "GetAppIdsInBlob", [&](TPMResponseForm& form) {
        m_engine->GetAppIdsInBlob(form, ids);
        if (form.result != VQSRV_RC_Success)
            ids.clear();
    });
}

VQSRV_RC TPMRequestHandler::RemoveAppToken(const vqstl::CStrA& hostAppId)
{
    return Submit<RemoveAppTokenRespForm>(hostAppId, "RemoveAppToken",
                                          [&](RemoveAppTokenRespForm& form) { m_engine->RemoveAppToken(form); });
}

VQSRV_RC TPMRequestHandler::Sign(const vqstl::CStrA& hostAppId, const vqstl::CStrA& data, vqstl::CStrA& signature,
                                 bool& keyPresent)
{
    return Submit<SignResponseForm>(hostAppId, "Sign", [&](SignResponseForm& form) {
        form.data = TPMStringUtil::CStrAToVector(data);
        m_engine->Sign(form);
        keyPresent = form.iakPresent;
        signature = TPMStringUtil::VectorToCStrA(form.encodedSignature);
    });
}

} // namespace Zarn::VNIC
