// The four token operations.

#include "vnic/tokenstore/TPMUtilityCFGImpl.h"

#include "vnic/Operation.h"

namespace Zarn::VNIC {
namespace {

enum class Direction { Encrypt, Decrypt };

/// Runs the token cipher under an image's IV and key material.
std::optional<secret::Bytes> RunCipher(Direction direction, const vqstl::CStrA& hostAppId,
                                       const AppTokenFixedBlob& image, const secret::Bytes& salt,
                                       const secret::Bytes& token)
{
    EncryptDecryptResponseForm form;
    form.hostAppId = hostAppId;
    form.storedKey = image.GetAESKey();
    form.salt = salt;
    form.iv = image.GetIV();
    form.data = token;
    form.encrypt = direction == Direction::Encrypt;
    TPMUtility::EncryptDecrypt(form);
    return form.result == VQSRV_RC_Success ? std::optional(std::move(form.output)) : std::nullopt;
}

/// Gives the result of `use` for the file's image. An empty file is a success with nothing to do.
template <class Use>
VQSRV_RC WithImage(const Operation& op, const vqstl::CStrA& hostAppId, Use use)
{
    AppTokenFixedBlob image;
    bool found = false;
    if (const VQSRV_RC result = TPMUtilityCFGImpl::FetchBlob(hostAppId, image, found); result != VQSRV_RC_Success)
        return op.Fail("FetchBlob failed", result);
    return found ? use(image) : op.Succeed("No Blob Found!");
}

VQSRV_RC Retrieve(const Operation& op, const AppTokenFixedBlob& image, RetrieveAppTokenRespForm& form)
{
    secret::Bytes encrypted;
    if (const VQSRV_RC result = image.GetAppToken(form.hostAppId, encrypted); result != VQSRV_RC_Success)
        return op.Fail("GetAppToken Failed!", result);

    auto token = RunCipher(Direction::Decrypt, form.hostAppId, image, form.salt, encrypted);
    form.found = token.has_value();
    if (!token)
        return op.Fail("EncryptDecrypt Failed!", VQSRV_RC_EncryptDecryptFailed);
    form.appToken = std::move(*token);
    return op.Succeed();
}

VQSRV_RC Remove(const Operation& op, const vqstl::CStrA& hostAppId, AppTokenFixedBlob& image, const LockedFile& file)
{
    if (!image.AppIdExistsInBlob(hostAppId))
        return op.Succeed("App Id not present in Blob");

    image.RemoveAppToken(hostAppId);
    const VQSRV_RC result = TPMUtilityCFGImpl::WriteVitalFile(hostAppId, image.Image(), file);
    return result == VQSRV_RC_Success ? op.Succeed() : op.Fail("WriteVitalFile failed", result);
}

} // namespace

void TPMUtilityCFGImpl::SaveAppToken(SaveAppTokenRespForm& form)
{
    const Operation op(form.hostAppId, TPM_UTILITY_CFG_IMPL, "SaveAppToken");
    GuardConnection(op, form, [&] { return Save(op, form); });
}

VQSRV_RC TPMUtilityCFGImpl::Save(const Operation& op, const SaveAppTokenRespForm& form)
{
    const LockedFile file = LockVitalFile(form.hostAppId);
    AppTokenFixedBlob image;
    bool found = false;
    if (const VQSRV_RC result = FetchBlob(form.hostAppId, image, found); result != VQSRV_RC_Success)
        return op.Fail("FetchBlob failed", result);
    if (!found && !FormatImage(form.hostAppId, image))
        return op.Fail("Init Blob Initialize Failed", VQSRV_RC_GeneralFailure);

    const auto encrypted = RunCipher(Direction::Encrypt, form.hostAppId, image, form.salt, form.appToken);
    if (!encrypted)
        return op.Fail("TPM_EncryptDecryptFailed", VQSRV_RC_EncryptDecryptFailed);
    if (const VQSRV_RC result = image.SetAppToken(form.hostAppId, *encrypted); result != VQSRV_RC_Success)
        return op.Fail("SetAppToken Failed", result);

    const VQSRV_RC result = WriteVitalFile(form.hostAppId, image.Image(), file);
    return result == VQSRV_RC_Success ? op.Succeed() : op.Fail("WriteVitalFile Failed", result);
}

bool TPMUtilityCFGImpl::FormatImage(const vqstl::CStrA& hostAppId, AppTokenFixedBlob& image)
{
    ConnectTPM(hostAppId); // without a connection, GetRandom throws
    const secret::Bytes iv = Tpm().GetRandom(AppTokenFixedBlob::IvSize);
    const secret::Bytes key = Tpm().GetRandom(AppTokenFixedBlob::KeySize);
    DisconnectTPM(hostAppId);
    return image.Initialize(hostAppId, iv, key);
}

void TPMUtilityCFGImpl::RetrieveAppToken(RetrieveAppTokenRespForm& form)
{
    const Operation op(form.hostAppId, TPM_UTILITY_CFG_IMPL, "RetrieveAppToken");
    form.result = op.Guard([&] {
        return WithImage(op, form.hostAppId, [&](const AppTokenFixedBlob& image) { return Retrieve(op, image, form); });
    });
}

void TPMUtilityCFGImpl::RemoveAppToken(RemoveAppTokenRespForm& form)
{
    const Operation op(form.hostAppId, TPM_UTILITY_CFG_IMPL, "RemoveAppToken");
    form.result = op.Guard([&] {
        const LockedFile file = LockVitalFile(form.hostAppId);
        return WithImage(op, form.hostAppId,
                         [&](AppTokenFixedBlob& image) { return Remove(op, form.hostAppId, image, file); });
    });
}

void TPMUtilityCFGImpl::GetAppIdsInBlob(TPMResponseForm& form, std::vector<vqstl::CStrA>& ids)
{
    const Operation op(form.hostAppId, TPM_UTILITY_CFG_IMPL, "GetAppIdsInBlob");
    form.result = op.Guard([&] {
        return WithImage(op, form.hostAppId, [&](const AppTokenFixedBlob& image) {
            const VQSRV_RC result = image.GetAppIdsInBlob(form.hostAppId, ids);
            return result == VQSRV_RC_Success ? op.Succeed() : op.Fail("GetAppIdsInBlob failed!", result);
        });
    });
}

} // namespace Zarn::VNIC
