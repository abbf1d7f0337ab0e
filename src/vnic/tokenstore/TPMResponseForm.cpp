#include "vnic/tokenstore/TPMResponseForm.h"

namespace Zarn::VNIC {
namespace {

/// Frees the bytes, which is what wipes them; clear() would leave them in place.
template <class... Vectors>
void Release(Vectors&... vectors) noexcept
{
    (Vectors().swap(vectors), ...);
}

} // namespace

void TPMResponseForm::Reset() noexcept
{
    hostAppId.clear();
    result = VQSRV_RC_GeneralFailure;
}

void SaveAppTokenRespForm::Reset() noexcept
{
    Release(salt, appToken);
}

void RetrieveAppTokenRespForm::Reset() noexcept
{
    Release(salt, appToken);
    found = false;
}

void SignResponseForm::Reset() noexcept
{
    Release(data, signature, encodedSignature);
    iakPresent = false;
}

void EncryptDecryptResponseForm::Reset() noexcept
{
    Release(storedKey, salt, iv, data, output);
    encrypt = false;
}

} // namespace Zarn::VNIC
